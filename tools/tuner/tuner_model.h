// The tuner the host hands over, whether its driver answers from a scenario or plays a recording
// back: the shared fakes' filter and pins, a property set of the tuner's own on each pin and a kernel
// object whose handle reaches the driver. Every request of either road comes in the same way: through
// the request gate, then to the driver's answer for its road, which the simulated and the replayed
// tuner each give.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <vector>

#include "fake_filter.h"
#include "ref_counted.h"
#include "tools/simulated_time/run_clock.h"
#include "tools/tuner/device_handle.h"
#include "tools/tuner/request_gate.h"

namespace tuner {

using simtime::Turn;
class TunerModel;

// A pin's IKsPropertySet: a COM object of the tuner's own, whose every request goes to the tuner's
// driver. It counts its references as the fakes' filter and pins do (fakes::RefCounted), so that the
// tuner can tell that the plug-in gave each back. Final: the tuner owns and deletes it as this type,
// and a COM object gets no virtual destructor.
class TunerPropertySet final : public IKsPropertySet, public fakes::RefCounted {
 public:
  TunerPropertySet(int pin, TunerModel& tuner) : pin_(pin), tuner_(tuner) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override;
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override;
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override;

 private:
  int pin_;
  TunerModel& tuner_;
};

class TunerModel {
 public:
  TunerModel(const TunerModel&) = delete;
  TunerModel& operator=(const TunerModel&) = delete;
  virtual ~TunerModel();

  IBaseFilter* filter() { return &filter_; }
  RequestGate& gate() { return gate_; }
  // False when a COM object was left with references the plug-in took and did not give back, or
  // released one it did not hold: the filter, its kernel object, pins and property sets are each back
  // at the reference they started with, none released below it, and no enumerator is left alive.
  bool referencesBack() const;

  // The driver's answers, each request once it has passed the gate at `turn`. `pin` is the pin's
  // place in the filter's order, from 0.
  virtual HRESULT PinQuerySupported(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD* typeSupport) = 0;
  virtual HRESULT PinSet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                         DWORD dataLength) = 0;
  virtual HRESULT PinGet(const Turn& turn, int pin, REFGUID set, DWORD id, DWORD instanceLength, LPVOID propertyData,
                         DWORD dataLength, DWORD* bytesReturned) = 0;
  virtual HRESULT DeviceControl(const Turn& turn, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                                ULONG* bytesReturned) = 0;

 protected:
  // In simulated time when `clock` is given, else by the trace's time. Without `kernelHandle` the
  // kernel object has no handle.
  TunerModel(simtime::RunClock* clock, const tools::Trace& trace, bool kernelHandle);

  // The filter's next pin, with a property set of its own; the pin, for its answers to be set.
  fakes::FakePin& AddPin(PIN_DIRECTION direction);
  // QueryInterface on the filter for IKsObject then gives the kernel object.
  void OfferKsObject() { filter_.SetKsObject(&ksObject_); }

 private:
  static HRESULT Dispatch(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                          ULONG* bytesReturned);

  RequestGate gate_;
  DeviceHandle handle_;
  std::vector<std::unique_ptr<TunerPropertySet>> propertySets_;
  std::vector<std::unique_ptr<fakes::FakePin>> pins_;
  fakes::FakeKsObject ksObject_;
  fakes::FakeFilter filter_;
};

}  // namespace tuner
