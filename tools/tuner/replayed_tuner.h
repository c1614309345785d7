// The tuner of a recording, played back: the filter's pins as recorded (direction, the answer to
// QueryInterface for IKsPropertySet), a kernel handle when the filter gave one, and a driver that
// answers from the recording and puts every request into the trace and into the run's own log.
#pragma once

#include <platform/platform.h>

#include "tools/recording/recording.h"
#include "tools/recording/run_log.h"
#include "tools/trace/trace.h"
#include "tools/tuner/replay_answers.h"
#include "tools/tuner/tuner_model.h"

namespace tuner {

struct ReplayContext {
  tools::Trace* trace;
  ReplayAnswers* answers;
  tools::RunLog* log;
};

// Gives each request its recorded answer, says so in the trace when there is none, and logs it.
tools::DriverRequest Replay(const ReplayContext& context, const Turn& turn, const tools::DriverRequest& asked);

class ReplayTuner final : public TunerModel {
 public:
  ReplayTuner(const tools::Recording& recording, tools::Trace* trace, tools::RunLog* log, simtime::RunClock* clock);

  HRESULT PinQuerySupported(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD* typeSupport) override;
  HRESULT PinSet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength) override;
  HRESULT PinGet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT DeviceControl(const Turn& turn, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                        ULONG* bytesReturned) override;

 private:
  ReplayAnswers answers_;
  ReplayContext context_;
};

}  // namespace tuner
