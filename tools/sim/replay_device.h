// The tuner of a recording, played back: the filter's pins as recorded (direction, the answer to
// QueryInterface for IKsPropertySet), a kernel handle when the filter gave one, and a driver that
// answers from the recording and puts every request into the trace and into the run's own log.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <vector>

#include "fake_filter.h"
#include "fake_property_set.h"
#include "platform_access.h"
#include "replay_answers.h"
#include "replay_log.h"
#include "tools/trace/trace.h"
#include "tuner_model.h"

namespace sim {

struct ReplayContext {
  tools::Trace* trace;
  ReplayAnswers* answers;
  ReplayLog* log;
  RequestGate* gate;
};

// Gives each request its recorded answer, says so in the trace when there is none, and logs it.
tools::DriverRequest Replay(const ReplayContext& context, const tools::DriverRequest& asked);

// A pin's IKsPropertySet whose driver is the recording. Final, as SimPropertySet.
class ReplayPropertySet final : public fakes::FakePropertySet {
 public:
  ReplayPropertySet(int pin, ReplayContext context) : pin_(pin), context_(context) {}

  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override;
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override;

 private:
  int pin_;
  ReplayContext context_;
};

class ReplayTuner final : public TunerModel {
 public:
  ReplayTuner(const tools::Recording& recording, tools::Trace* trace, ReplayLog* log, Simulation* simulation);
  ReplayTuner(const ReplayTuner&) = delete;
  ReplayTuner& operator=(const ReplayTuner&) = delete;

  IBaseFilter* filter() override { return &filter_; }
  RequestGate& gate() override { return gate_; }
  bool referencesBack() const override;

 private:
  static HRESULT Dispatch(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                          ULONG* bytesReturned);

  ReplayAnswers answers_;
  RequestGate gate_;
  ReplayContext context_;
  DeviceHandle handle_;
  std::vector<std::unique_ptr<ReplayPropertySet>> propertySets_;
  std::vector<std::unique_ptr<fakes::FakePin>> pins_;
  fakes::FakeKsObject ksObject_;
  fakes::FakeFilter filter_;
};

}  // namespace sim
