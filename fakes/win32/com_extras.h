// On the Windows build the fakes derive from mingw-w64's DirectShow interfaces, which have more
// methods than the plug-in calls. These bases answer all of those others, so that the fakes themselves
// implement only what the plug-in uses, exactly as on the Linux build. IKsPropertySet and IKsObject
// have no other methods and need nothing.
#pragma once

#include <platform/platform.h>

namespace fakes {

template <class Interface>
class ComExtras : public Interface {};

// A filter that is never part of a graph: no class, no state changes, no clock, no pins by name.
template <>
class ComExtras<IBaseFilter> : public IBaseFilter {
 public:
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* /*classId*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Pause() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME /*start*/) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetState(DWORD /*timeoutMs*/, FILTER_STATE* state) override {
    if (state == nullptr) return E_POINTER;
    *state = State_Stopped;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* /*clock*/) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override {
    if (clock == nullptr) return E_POINTER;
    *clock = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR /*id*/, IPin** pin) override {
    if (pin == nullptr) return E_POINTER;
    *pin = nullptr;
    return VFW_E_NOT_FOUND;
  }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* /*info*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* /*graph*/, LPCWSTR /*name*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* /*vendorInfo*/) override { return E_NOTIMPL; }
};

// A pin that is never connected and carries no media.
template <>
class ComExtras<IPin> : public IPin {
 public:
  HRESULT STDMETHODCALLTYPE Connect(IPin* /*receivePin*/, const AM_MEDIA_TYPE* /*type*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* /*connector*/, const AM_MEDIA_TYPE* /*type*/) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Disconnect() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** pin) override {
    if (pin == nullptr) return E_POINTER;
    *pin = nullptr;
    return VFW_E_NOT_CONNECTED;
  }
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* /*type*/) override { return VFW_E_NOT_CONNECTED; }
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* /*info*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* /*id*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* /*type*/) override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override {
    if (types == nullptr) return E_POINTER;
    *types = nullptr;
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** /*pins*/, ULONG* /*count*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE EndOfStream() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE BeginFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE EndFlush() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME /*start*/, REFERENCE_TIME /*stop*/, double /*rate*/) override {
    return S_OK;
  }
};

// An enumerator that can only go forward through Next.
template <>
class ComExtras<IEnumPins> : public IEnumPins {
 public:
  HRESULT STDMETHODCALLTYPE Skip(ULONG /*count*/) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins** clone) override {
    if (clone == nullptr) return E_POINTER;
    *clone = nullptr;
    return E_NOTIMPL;
  }
};

}  // namespace fakes
