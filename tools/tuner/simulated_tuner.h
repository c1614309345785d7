// The simulated tuner: the tuner's filter, pins and kernel object (tuner_model.h) with a driver model
// behind them that answers from the scenario, applies its faults, plays the remote and puts every
// request it receives into the trace, decoded.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <mutex>
#include <vector>

#include "fake_filter_driver.h"
#include "tools/recording/run_log.h"
#include "tools/scenario/scenario.h"
#include "tools/trace/trace.h"
#include "tools/tuner/tuner_model.h"

namespace tuner {

using scenario::Faults;
using scenario::PinConfig;
using scenario::RemoteConfig;
using scenario::RemotePress;
using scenario::RemoteReport;
using scenario::Scenario;
using tools::kPinPropertyCount;
using tools::Property;
using tools::Road;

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
  DriverFaults* faults;
  RemoteModel* remote;
  tools::RunLog* log;  // the run's one observer of each request: its trace line and its log
};

// The driver behind one pin's property set: its road's properties, with the support the scenario
// gives them.
class SimPinDriver {
 public:
  SimPinDriver(int pin, const PinConfig& config, DriverContext context);

  // Each request at the moment `turn` it reached the driver.
  HRESULT Set(const Turn& turn, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData, DWORD dataLength);
  HRESULT Get(const Turn& turn, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData, DWORD dataLength,
              DWORD* bytesReturned);
  HRESULT QuerySupported(const Turn& turn, REFGUID set, DWORD id, DWORD* typeSupport);

 private:
  bool Answers(REFGUID set) const { return road_ && set == roadSet_; }
  // The road's property of number `id`, if it has one.
  std::optional<Property> PropertyOf(DWORD id) const;

  int pin_;
  std::optional<Road> road_;
  GUID roadSet_{};  // the road's set, when the pin has a road
  // Per property number of the road's set: the property, and its KSPROPERTY_SUPPORT_*.
  std::optional<Property> properties_[kPinPropertyCount];
  DWORD support_[kPinPropertyCount] = {};
  DriverContext context_;
};

// The driver behind the filter's kernel handle. The shared fake answers the MAC and identity reads;
// this model adds the remote, the faults and the trace.
class SimFilterDriver {
 public:
  SimFilterDriver(const Scenario& scenario, DriverContext context);
  HRESULT Handle(const Turn& turn, ULONG ioControl, void* input, ULONG inputLength, void* output, ULONG outputLength,
                 ULONG* bytesReturned);

 private:
  DriverContext context_;
  fakes::FakeFilterDriver answers_;
};

// The filter the host hands over: its pins in the scenario's order and a kernel handle that reaches
// the filter driver.
class SimTuner final : public TunerModel {
 public:
  SimTuner(const Scenario& scenario, tools::Trace* trace, tools::RunLog* log, simtime::RunClock* clock);
  ~SimTuner() override;

  HRESULT PinQuerySupported(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD* typeSupport) override;
  HRESULT PinSet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength) override;
  HRESULT PinGet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                 DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT DeviceControl(const Turn& turn, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                        ULONG* bytesReturned) override;

 private:
  DriverFaults faults_;
  RemoteModel remote_;
  SimFilterDriver driver_;
  std::vector<SimPinDriver> pinDrivers_;
};

}  // namespace tuner
