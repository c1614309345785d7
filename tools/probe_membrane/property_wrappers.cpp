// The forwarding objects the driver's requests go through: a pin's IKsPropertySet, whose every
// QuerySupported, Set and Get goes into the trace with the driver's answer, and an IKsObject, whose
// kernel handle the recorder notes (the filter road's requests are recorded at the import instead).
#include "tools/probe_membrane/com_wrappers.h"

#include "tools/probe_capture/recorder.h"

namespace probe_membrane {
namespace {

using Kind = WrapperBase::Kind;

// Each request takes the same path: Usable turns away a released wrapper, Hold gives the start
// time, the inner object gets the caller's own arguments, and Record notes the outcome. The
// driver's result goes back unchanged, recorded or not.
class PropertySetWrapper final : public Forwarding<IKsPropertySet, Kind::PropertySet> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override {
    if (!Usable("IKsPropertySet::Set")) return E_UNEXPECTED;
    const double calledMs = Hold();
    // Taken before the call, since the buffer belongs to the caller and may hold something else by
    // the time Record runs.
    const probe_capture::Snapshot sent(propertyData, dataLength);
    const HRESULT result =
        inner<IKsPropertySet>()->Set(set, id, instanceData, instanceLength, propertyData, dataLength);
    Record(tools::DriverRequest::Kind::Set, set, id, instanceLength, sent.data(), dataLength, 0, 0, result, calledMs);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override {
    if (!Usable("IKsPropertySet::Get")) return E_UNEXPECTED;
    const double calledMs = Hold();
    const HRESULT result =
        inner<IKsPropertySet>()->Get(set, id, instanceData, instanceLength, propertyData, dataLength, bytesReturned);
    // The buffer's length and the returned count are recorded apart: 4 bytes returned into a
    // buffer of 8 give 8 and 4. A caller that passes no counter is recorded with 0.
    const DWORD returned = bytesReturned != nullptr ? *bytesReturned : 0;
    Record(tools::DriverRequest::Kind::Get, set, id, instanceLength, propertyData, dataLength, 0, returned, result,
           calledMs);
    return result;
  }
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override {
    if (!Usable("IKsPropertySet::QuerySupported")) return E_UNEXPECTED;
    const double calledMs = Hold();
    const HRESULT result = inner<IKsPropertySet>()->QuerySupported(set, id, typeSupport);
    // The out value counts only with S_OK; another result, S_FALSE included, is recorded as
    // support 0.
    const DWORD support = result == S_OK && typeSupport != nullptr ? *typeSupport : 0;
    Record(tools::DriverRequest::Kind::QuerySupported, set, id, 0, nullptr, 0, support, 0, result, calledMs);
    return result;
  }

 private:
  // Passes the creation gate; the time the request goes to the driver.
  double Hold() {
    // The lease ends with this function, so this one is not held while the driver works; Record
    // takes its own.
    auto lease = membrane_->Recording();
    return lease.get() != nullptr ? lease.get()->BeforeRequest() : 0;
  }
  void Record(tools::DriverRequest::Kind kind, REFGUID set, DWORD id, DWORD instanceLength, const void* value,
              DWORD valueLength, DWORD support, DWORD bytesReturned, HRESULT result, double calledMs) {
    auto lease = membrane_->Recording();
    // The recording may have ended while the driver was working; the request then goes unrecorded,
    // though the caller still gets its result.
    if (lease.get() == nullptr) return;
    tools::DriverRequest request = tools::PinRequest(kind, owner(), set, id, instanceLength, value, valueLength);
    request.support = support;
    request.bytesReturned = bytesReturned;
    request.result = result;
    lease.get()->PinRequest(request, calledMs);
  }
};

class KsObjectWrapper final : public Forwarding<IKsObject, Kind::KsObject> {
 public:
  using Forwarding::Forwarding;

  HANDLE STDMETHODCALLTYPE KsGetObjectHandle() override {
    // A handle has no room for an error code, so a released wrapper answers null.
    if (!Usable("IKsObject::KsGetObjectHandle")) return nullptr;
    HANDLE handle = inner<IKsObject>()->KsGetObjectHandle();
    auto lease = membrane_->Recording();
    if (lease.get() != nullptr) lease.get()->ObjectHandle(owner(), handle);
    return handle;
  }
};

}  // namespace

// `inner` must really be the object's IKsPropertySet pointer: it is kept as IUnknown and cast back
// with static_cast, which checks nothing. The wrapper's count starts at one.
std::unique_ptr<WrapperBase> MakePropertySetWrapper(Membrane* membrane, IUnknown* inner, int owner) {
  return std::make_unique<PropertySetWrapper>(membrane, inner, owner);
}

// The same precondition holds here for IKsObject.
std::unique_ptr<WrapperBase> MakeKsObjectWrapper(Membrane* membrane, IUnknown* inner, int owner) {
  return std::make_unique<KsObjectWrapper>(membrane, inner, owner);
}

}  // namespace probe_membrane
