// FakeFilter, FakePin and FakeKsObject: a tuner filter with its pins as the host hands it over. Each
// EnumPins call makes a new enumerator (which holds a reference on the filter, as a real one does),
// and every object counts its references. Like the COM objects they stand for they have no virtual
// destructor; each is final, so that whoever owns one deletes it as what it is.
#pragma once

#include <platform/platform.h>

#include <atomic>
#include <vector>

#include "com_extras.h"
#include "ref_counted.h"

namespace fakes {

class FakePin final : public ComExtras<IPin>, public RefCounted {
 public:
  // `propertySet`: what QueryInterface for IKsPropertySet hands over (a fake's, or the simulator's
  // tuner's own); the pin holds no reference of its own on it.
  // Any property set the pin hands out counts its references as the fakes do, so the pin's check
  // covers it too.
  template <class PropertySet>
  FakePin(PIN_DIRECTION direction, PropertySet* propertySet)
      : direction_(direction), propertySet_(propertySet), propertySetCount_(propertySet) {}

  // QueryDirection answers this result (any success code lets the direction be read).
  void SetDirectionResult(HRESULT result) { directionResult_ = result; }
  // QueryInterface for IKsPropertySet answers this result; on S_OK it hands over the property set,
  // or null when `giveNull` is set.
  void SetPropertySetAnswer(HRESULT result, bool giveNull = false) {
    propertySetResult_ = result;
    giveNullPropertySet_ = giveNull;
  }
  // When that answer is a failure, leave the property set's pointer in the out-parameter all the same
  // (without a reference), as a proxy that breaks COM's rule does; the caller must not release it.
  void SetPointerLeftOnFailure(bool left) { pointerLeftOnFailure_ = left; }
  int propertySetQueries() const { return propertySetQueries_.load(); }
  // The pin and its property set each back at the test's reference.
  bool referencesBack() const { return atStart() && (propertySetCount_ == nullptr || propertySetCount_->atStart()); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override;

 private:
  PIN_DIRECTION direction_;
  IKsPropertySet* propertySet_;
  const RefCounted* propertySetCount_;
  HRESULT directionResult_ = S_OK;
  HRESULT propertySetResult_ = S_OK;
  bool giveNullPropertySet_ = false;
  bool pointerLeftOnFailure_ = false;
  std::atomic<int> propertySetQueries_{0};
};

class FakeKsObject final : public ComExtras<IKsObject>, public RefCounted {
 public:
  explicit FakeKsObject(HANDLE handle) : handle_(handle) {}
  void SetHandle(HANDLE handle) { handle_ = handle; }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HANDLE STDMETHODCALLTYPE KsGetObjectHandle() override { return handle_; }

 private:
  HANDLE handle_;
};

class FakeFilter final : public ComExtras<IBaseFilter>, public RefCounted {
 public:
  // How the filter's enumerators misbehave, if at all.
  enum class EnumFault {
    None,
    EnumPinsFails,      // EnumPins returns E_FAIL
    EnumPinsGivesNull,  // EnumPins returns S_OK and no enumerator
    NextFails,          // Next returns E_FAIL at once
    NextGivesNull,      // Next returns S_OK but hands over no pin
  };

  void AddPin(FakePin* pin) { pins_.push_back(pin); }
  // The filter's IKsObject, or null when it has none.
  void SetKsObject(FakeKsObject* ksObject) { ksObject_ = ksObject; }
  void SetEnumFault(EnumFault fault) { fault_ = fault; }

  int enumeratorsMade() const { return enumeratorsMade_.load(); }
  int enumeratorsAlive() const { return enumeratorsAlive_.load(); }
  // Whether the plug-in gave back every reference it took on the filter and what it hands out (its
  // pins with their property sets, its kernel object) and released none it did not hold, and left
  // no enumerator alive: the one check of a tuner's references for the tests and the tools.
  bool referencesBack() const;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override;

 private:
  friend class FakeEnumPins;
  std::vector<FakePin*> pins_;
  FakeKsObject* ksObject_ = nullptr;
  EnumFault fault_ = EnumFault::None;
  std::atomic<int> enumeratorsMade_{0};
  std::atomic<int> enumeratorsAlive_{0};
};

}  // namespace fakes
