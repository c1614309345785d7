// The simulated tuner: the shared fakes' filter, pins and kernel object, with a driver model behind
// them that answers from the scenario, applies its faults, plays the remote and puts every request
// it receives into the trace, decoded.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <mutex>
#include <vector>

#include "fake_filter.h"
#include "fake_filter_driver.h"
#include "fake_property_set.h"
#include "platform_access.h"
#include "replay_log.h"
#include "scenario.h"
#include "tools/trace/trace.h"
#include "tuner_model.h"

namespace sim {

// Decides which requests fail: rejected properties always, and every n-th counted request.
class DriverFaults {
 public:
  explicit DriverFaults(const Faults& faults) : faults_(faults) {}
  HRESULT Judge(Property property);

 private:
  Faults faults_;
  std::mutex mutex_;
  int counted_ = 0;
};

// What the remote receiver reports at each read: the scenario's per-poll reports first, then the
// presses in time, with the held value after a press and the no-key value otherwise.
class RemoteModel {
 public:
  explicit RemoteModel(const RemoteConfig& remote) : remote_(remote) {}
  // The value the driver reports at this read.
  std::int64_t Next(double nowMs);

 private:
  RemoteConfig remote_;
  std::mutex mutex_;
  std::size_t poll_ = 0;
  std::size_t nextPress_ = 0;
  const RemotePress* lastPress_ = nullptr;
  std::int32_t lastCode_ = 0;
};

// What the driver models of the pin road and of the filter road share.
struct DriverContext {
  tools::Trace* trace;
  DriverFaults* faults;
  RemoteModel* remote;
  RequestGate* gate;
  ReplayLog* log;  // the run's own recording of each request, as a replay keeps it
};

// A pin's IKsPropertySet. It is a FakePropertySet (the fake pin hands that type over, and the
// support table and reference counts are its), whose requests the driver model answers. Final: the
// tuner owns and deletes it as this type, and a COM object gets no virtual destructor.
class SimPropertySet final : public fakes::FakePropertySet {
 public:
  SimPropertySet(int pin, const PinConfig& config, DriverContext context);

  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override;
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override;

 private:
  bool Answers(REFGUID set) const;

  int pin_;
  std::optional<Road> road_;
  DriverContext context_;
};

// The driver behind the filter's kernel handle. The shared fake answers the MAC and identity reads;
// this model adds the remote, the faults and the trace.
class SimFilterDriver {
 public:
  SimFilterDriver(const Scenario& scenario, DriverContext context);
  HRESULT Handle(ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                 ULONG* bytesReturned);

 private:
  DriverContext context_;
  fakes::FakeFilterDriver answers_;
};

// The filter the host hands over: its pins in the scenario's order and a kernel handle that reaches
// the filter driver.
class SimTuner final : public TunerModel {
 public:
  SimTuner(const Scenario& scenario, tools::Trace* trace, ReplayLog* log, Simulation* simulation);
  SimTuner(const SimTuner&) = delete;
  SimTuner& operator=(const SimTuner&) = delete;
  ~SimTuner() override;

  IBaseFilter* filter() override { return &filter_; }
  RequestGate& gate() override { return gate_; }
  bool referencesBack() const override;

 private:
  DriverFaults faults_;
  RemoteModel remote_;
  RequestGate gate_;
  SimFilterDriver driver_;
  DeviceHandle handle_;
  std::vector<std::unique_ptr<SimPropertySet>> propertySets_;
  std::vector<std::unique_ptr<fakes::FakePin>> pins_;
  fakes::FakeKsObject ksObject_;
  fakes::FakeFilter filter_;
};

}  // namespace sim
