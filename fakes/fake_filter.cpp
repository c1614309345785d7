#include "fake_filter.h"

#include <platform/ks_ids.h>

namespace fakes {

// The pin enumerator: heap-allocated, freed on its last Release.
class FakeEnumPins final : public ComExtras<IEnumPins> {
 public:
  explicit FakeEnumPins(FakeFilter* filter) : filter_(filter) {
    filter_->AddRef();
    filter_->enumeratorsMade_.fetch_add(1);
    filter_->enumeratorsAlive_.fetch_add(1);
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != platform::kIidUnknown) return E_NOINTERFACE;
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return refs_.fetch_add(1) + 1; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = refs_.fetch_sub(1) - 1;
    if (left == 0) {
      filter_->enumeratorsAlive_.fetch_sub(1);
      filter_->Release();
      delete this;
    }
    return left;
  }

  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
    if (fetched != nullptr) *fetched = 0;
    if (pins == nullptr || count == 0) return E_POINTER;
    pins[0] = nullptr;
    if (filter_->fault_ == FakeFilter::EnumFault::NextFails) return E_FAIL;
    if (filter_->fault_ == FakeFilter::EnumFault::NextGivesNull) return S_OK;
    if (next_ >= filter_->pins_.size()) return S_FALSE;
    FakePin* pin = filter_->pins_[next_++];
    pin->AddRef();
    pins[0] = pin;
    if (fetched != nullptr) *fetched = 1;
    return S_OK;
  }

 private:
  ~FakeEnumPins() = default;
  FakeFilter* filter_;
  std::atomic<ULONG> refs_{1};
  std::size_t next_ = 0;
};

HRESULT STDMETHODCALLTYPE FakePin::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == platform::kIidUnknown) {
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  if (iid != platform::kIidKsPropertySet || propertySet_ == nullptr) return E_NOINTERFACE;
  propertySetQueries_.fetch_add(1);
  if (propertySetResult_ != S_OK) {
    if (pointerLeftOnFailure_) *object = static_cast<IKsPropertySet*>(propertySet_);
    return propertySetResult_;
  }
  if (giveNullPropertySet_) return S_OK;
  propertySet_->AddRef();
  *object = static_cast<IKsPropertySet*>(propertySet_);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakePin::QueryDirection(PIN_DIRECTION* direction) {
  if (direction == nullptr) return E_POINTER;
  if (SUCCEEDED(directionResult_)) *direction = direction_;
  return directionResult_;
}

HRESULT STDMETHODCALLTYPE FakeKsObject::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid != platform::kIidKsObject && iid != platform::kIidUnknown) return E_NOINTERFACE;
  AddRef();
  *object = static_cast<IKsObject*>(this);
  return S_OK;
}

HRESULT STDMETHODCALLTYPE FakeFilter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (iid == platform::kIidUnknown) {
    AddRef();
    *object = static_cast<IUnknown*>(this);
    return S_OK;
  }
  if (iid == platform::kIidKsObject && ksObject_ != nullptr) {
    ksObject_->AddRef();
    *object = static_cast<IKsObject*>(ksObject_);
    return S_OK;
  }
  return E_NOINTERFACE;
}

bool FakeFilter::referencesBack() const {
  if (!atStart() || enumeratorsAlive() != 0 || (ksObject_ != nullptr && !ksObject_->atStart())) return false;
  for (const FakePin* pin : pins_) {
    if (!pin->referencesBack()) return false;
  }
  return true;
}

HRESULT STDMETHODCALLTYPE FakeFilter::EnumPins(IEnumPins** pins) {
  if (pins == nullptr) return E_POINTER;
  *pins = nullptr;
  if (fault_ == EnumFault::EnumPinsFails) return E_FAIL;
  if (fault_ == EnumFault::EnumPinsGivesNull) return S_OK;
  *pins = new FakeEnumPins(this);
  return S_OK;
}

}  // namespace fakes
