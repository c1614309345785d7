// The tuner's COM scaffolding and the one way each request reaches its driver.
#include "tools/tuner/tuner_model.h"

#include <platform/ks_ids.h>

namespace tuner {

// Brings COM calls on a pin and control calls on the kernel handle to the driver of the tuner.
// Both roads first pass the one RequestGate, which may hold the thread and returns the request's
// Turn, then call the virtual method for their road with it. The derived tuner supplies the
// answer. Passing once, before the answer, matters: the gate fixes the request's time and counts
// late ones.
HRESULT STDMETHODCALLTYPE TunerPropertySet::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == platform::kIidKsPropertySet || iid == platform::kIidUnknown) {
    AddRef();
    *object = static_cast<IKsPropertySet*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE TunerPropertySet::QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) {
  const Turn turn = tuner_.gate().Pass();
  return tuner_.PinQuerySupported(turn, pin_, set, id, typeSupport);
}

// The instance data itself is dropped; only its length reaches the driver model.
HRESULT STDMETHODCALLTYPE TunerPropertySet::Set(REFGUID set, DWORD id, LPVOID /*instanceData*/, DWORD instanceLength,
                                                LPVOID propertyData, DWORD dataLength) {
  const Turn turn = tuner_.gate().Pass();
  return tuner_.PinSet(turn, pin_, set, id, instanceLength, propertyData, dataLength);
}

HRESULT STDMETHODCALLTYPE TunerPropertySet::Get(REFGUID set, DWORD id, LPVOID /*instanceData*/, DWORD instanceLength,
                                                LPVOID propertyData, DWORD dataLength, DWORD* bytesReturned) {
  const Turn turn = tuner_.gate().Pass();
  return tuner_.PinGet(turn, pin_, set, id, instanceLength, propertyData, dataLength, bytesReturned);
}

HRESULT TunerModel::Dispatch(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                             ULONG* bytesReturned) {
  // The context is the `this` given to handle_ in the constructor.
  auto* tuner = static_cast<TunerModel*>(context);
  const Turn turn = tuner->gate_.Pass();
  return tuner->DeviceControl(turn, ioControl, in, inLength, out, outLength, bytesReturned);
}

// Dispatch calls a pure virtual method, so no request may come before the derived tuner is built.
// The handle must be declared before ksObject_, which takes its value.
TunerModel::TunerModel(simtime::RunClock* clock, const tools::Trace& trace, bool kernelHandle)
    : gate_(clock, trace), handle_(&TunerModel::Dispatch, this), ksObject_(kernelHandle ? handle_.get() : nullptr) {}

TunerModel::~TunerModel() = default;

fakes::FakePin& TunerModel::AddPin(PIN_DIRECTION direction) {
  // The size before the push is the new pin's number. Sets and pins are held by pointer, so the
  // raw pointers passed on stay valid as the vectors grow.
  propertySets_.push_back(std::make_unique<TunerPropertySet>(static_cast<int>(propertySets_.size()), *this));
  pins_.push_back(std::make_unique<fakes::FakePin>(direction, propertySets_.back().get()));
  filter_.AddPin(pins_.back().get());
  return *pins_.back();
}

// The kernel object is the filter's to check: one the filter does not offer, nobody can reach.
bool TunerModel::referencesBack() const { return filter_.referencesBack(); }

}  // namespace tuner
