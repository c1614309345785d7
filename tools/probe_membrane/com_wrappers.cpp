// The graph's forwarding objects: IUnknown, the filter, its pin enumerators and pins. The pins an
// enumerator hands over get their place in the enumeration, which the trace names them by.
#include "tools/probe_membrane/com_wrappers.h"

#include <algorithm>

namespace probe_membrane {
namespace {

using Kind = WrapperBase::Kind;
using tools::kOnFilter;
using tools::kUnknownPin;

// Adds nothing to the IUnknown methods of Forwarding; its use is that a QueryInterface made
// through it is still seen and its answer wrapped.
class UnknownWrapper final : public Forwarding<IUnknown, Kind::Unknown> {
 public:
  using Forwarding::Forwarding;
};

// IEnumPins has no way to ask where an enumerator stands, so position_ follows the real one: Next,
// Skip and Reset move it along with the inner call, and Clone copies it.
class EnumPinsWrapper final : public Forwarding<IEnumPins, Kind::EnumPins> {
 public:
  using Forwarding::Forwarding;
  // For a clone, which begins where its source stands and not at 0.
  void StartAt(int position) { position_ = position; }

  // The pins get their place in the enumeration, which the trace names them by.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
    // This check comes first in each method that forwards: after the last release the wrapper no
    // longer owns a reference, so the inner object may be gone and must not be called.
    if (!Usable("IEnumPins::Next")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Next(count, pins, fetched);
    if (pins == nullptr) return result;
    // Without `fetched`, only the result tells how many pins came: S_OK means all that were asked
    // for, and anything else is taken as none.
    ULONG handed = fetched != nullptr ? *fetched : (result == S_OK ? count : 0);
    // Keeps the loop inside the caller's array should the enumerator report more than was asked
    // for.
    handed = std::min(handed, count);
    auto lease = membrane_->Recording();
    // With position_ at 2 and two pins handed over, the pins get places 2 and 3, and the next call
    // starts at 4.
    for (ULONG i = 0; i < handed; ++i) {
      const int place = position_ + static_cast<int>(i);
      WrapperBase* pin = membrane_->Wrap(Kind::Pin, pins[i], place);
      // The wrapper takes over the reference that came with the pin, so no AddRef or Release is
      // needed here. A null entry stays null and is not reported.
      pins[i] = pin != nullptr ? static_cast<IPin*>(pin->Interface()) : nullptr;
      if (pin != nullptr && lease.get() != nullptr) lease.get()->PinHanded(place);
    }
    position_ += static_cast<int>(handed);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (!Usable("IEnumPins::Skip")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Skip(count);
    if (SUCCEEDED(result)) position_ += static_cast<int>(count);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    if (!Usable("IEnumPins::Reset")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Reset();
    // The next pins are numbered from 0 again, so a pin gets the same place on a second pass if
    // the filter keeps its order.
    if (SUCCEEDED(result)) position_ = 0;
    return result;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins** clone) override {
    if (!Usable("IEnumPins::Clone")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Clone(clone);
    if (SUCCEEDED(result) && clone != nullptr && *clone != nullptr) {
      // The downcast holds because MakeWrapper builds an EnumPinsWrapper for this kind.
      auto* wrapper = static_cast<EnumPinsWrapper*>(membrane_->Wrap(Kind::EnumPins, *clone, owner()));
      // A new wrapper counts from 0; without this the clone of an enumerator at place 3 would name
      // its next pin 0.
      wrapper->StartAt(position_);
      *clone = wrapper;
    }
    return result;
  }

 private:
  int position_ = 0;  // enumerators are used by one thread at a time
};

// Pins cross in both directions: those the plug-in passes in are unwrapped before the real pin
// sees them, and those the real pin hands back are wrapped. owner() is the pin's place in the
// enumeration, or kUnknownPin when it was reached another way.
class PinWrapper final : public Forwarding<IPin, Kind::Pin> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
    if (!Usable("IPin::QueryDirection")) return E_UNEXPECTED;
    const HRESULT result = pin()->QueryDirection(direction);
    auto lease = membrane_->Recording();
    // The result goes along with the direction, so failed calls are recorded too.
    if (lease.get() != nullptr && direction != nullptr) lease.get()->PinDirection(owner(), result, *direction);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override {
    if (!Usable("IPin::Connect")) return E_UNEXPECTED;
    // The real pin must get the real peer, not a forwarding object. A pin the membrane did not
    // wrap goes through as it is, and `type` is handed on untouched.
    return pin()->Connect(membrane_->Unwrap(receivePin), type);
  }
  HRESULT STDMETHODCALLTYPE ReceiveConnection(IPin* connector, const AM_MEDIA_TYPE* type) override {
    if (!Usable("IPin::ReceiveConnection")) return E_UNEXPECTED;
    return pin()->ReceiveConnection(membrane_->Unwrap(connector), type);
  }
  HRESULT STDMETHODCALLTYPE Disconnect() override {
    if (!Usable("IPin::Disconnect")) return E_UNEXPECTED;
    return pin()->Disconnect();
  }
  HRESULT STDMETHODCALLTYPE ConnectedTo(IPin** other) override {
    if (!Usable("IPin::ConnectedTo")) return E_UNEXPECTED;
    const HRESULT result = pin()->ConnectedTo(other);
    // The peer comes with a reference the plug-in must release; wrapping it makes that release go
    // through the wrapper's count.
    if (SUCCEEDED(result) && other != nullptr) *other = WrapPin(*other);
    return result;
  }
  HRESULT STDMETHODCALLTYPE ConnectionMediaType(AM_MEDIA_TYPE* type) override {
    if (!Usable("IPin::ConnectionMediaType")) return E_UNEXPECTED;
    return pin()->ConnectionMediaType(type);
  }
  HRESULT STDMETHODCALLTYPE QueryPinInfo(PIN_INFO* info) override {
    if (!Usable("IPin::QueryPinInfo")) return E_UNEXPECTED;
    const HRESULT result = pin()->QueryPinInfo(info);
    // pFilter carries a reference for the caller, which the wrapper takes over. If it is the
    // pointer Enter was given, the plug-in gets that same root wrapper back with one more
    // reference counted, so it does not see two filters.
    if (SUCCEEDED(result) && info != nullptr && info->pFilter != nullptr) {
      info->pFilter = static_cast<IBaseFilter*>(membrane_->Wrap(Kind::Filter, info->pFilter, kOnFilter)->Interface());
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE QueryId(LPWSTR* id) override {
    if (!Usable("IPin::QueryId")) return E_UNEXPECTED;
    return pin()->QueryId(id);
  }
  HRESULT STDMETHODCALLTYPE QueryAccept(const AM_MEDIA_TYPE* type) override {
    if (!Usable("IPin::QueryAccept")) return E_UNEXPECTED;
    return pin()->QueryAccept(type);
  }
  HRESULT STDMETHODCALLTYPE EnumMediaTypes(IEnumMediaTypes** types) override {
    if (!Usable("IPin::EnumMediaTypes")) return E_UNEXPECTED;
    // Media type enumerators are not among the kinds followed, so the plug-in receives the real
    // one.
    return pin()->EnumMediaTypes(types);
  }
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override {
    if (!Usable("IPin::QueryInternalConnections")) return E_UNEXPECTED;
    const HRESULT result = pin()->QueryInternalConnections(pins, count);
    // S_FALSE means the array was too small and holds nothing the caller owns.
    if (result == S_OK && pins != nullptr && count != nullptr) {
      // A null `pins` asks for the count alone, so there is nothing to wrap. Otherwise each entry
      // carries its own reference, which its wrapper takes over.
      for (ULONG i = 0; i < *count; ++i) pins[i] = WrapPin(pins[i]);
    }
    return result;
  }
  // This and the flush and segment calls below are forwarded without a record.
  HRESULT STDMETHODCALLTYPE EndOfStream() override {
    if (!Usable("IPin::EndOfStream")) return E_UNEXPECTED;
    return pin()->EndOfStream();
  }
  HRESULT STDMETHODCALLTYPE BeginFlush() override {
    if (!Usable("IPin::BeginFlush")) return E_UNEXPECTED;
    return pin()->BeginFlush();
  }
  HRESULT STDMETHODCALLTYPE EndFlush() override {
    if (!Usable("IPin::EndFlush")) return E_UNEXPECTED;
    return pin()->EndFlush();
  }
  HRESULT STDMETHODCALLTYPE NewSegment(REFERENCE_TIME start, REFERENCE_TIME stop, double rate) override {
    if (!Usable("IPin::NewSegment")) return E_UNEXPECTED;
    return pin()->NewSegment(start, stop, rate);
  }

 private:
  IPin* pin() const { return inner<IPin>(); }
  // A pin reached from this one: its place in the filter's enumeration is not known.
  IPin* WrapPin(IPin* other) {
    // If the pin already has a live wrapper, Wrap returns that one with the place it was first
    // given; kUnknownPin names only pins not met before. A null pin gives null.
    WrapperBase* wrapper = membrane_->Wrap(Kind::Pin, other, kUnknownPin);
    return wrapper != nullptr ? static_cast<IPin*>(wrapper->Interface()) : nullptr;
  }
};

// The root that Enter hands to the plug-in is of this class. What leads on to pins is wrapped
// here; the graph and the clock pass as real objects.
class FilterWrapper final : public Forwarding<IBaseFilter, Kind::Filter> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
    if (!Usable("IBaseFilter::EnumPins")) return E_UNEXPECTED;
    const HRESULT result = filter()->EnumPins(pins);
    // Only a successful call with an enumerator is wrapped and recorded. A filter that returns a
    // new enumerator gets a new wrapper, whose count of places starts at 0.
    if (SUCCEEDED(result) && pins != nullptr && *pins != nullptr) {
      *pins = static_cast<IEnumPins*>(membrane_->Wrap(Kind::EnumPins, *pins, owner())->Interface());
      auto lease = membrane_->Recording();
      if (lease.get() != nullptr) lease.get()->EnumeratedPins();
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override {
    if (!Usable("IBaseFilter::FindPin")) return E_UNEXPECTED;
    // An identifier says nothing about the order of the pins, hence kUnknownPin; a pin with a live
    // wrapper from an enumeration keeps its place.
    const HRESULT result = filter()->FindPin(id, pin);
    if (SUCCEEDED(result) && pin != nullptr && *pin != nullptr) {
      *pin = static_cast<IPin*>(membrane_->Wrap(Kind::Pin, *pin, kUnknownPin)->Interface());
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override {
    if (!Usable("IBaseFilter::QueryFilterInfo")) return E_UNEXPECTED;
    const HRESULT result = filter()->QueryFilterInfo(info);
    if (SUCCEEDED(result) && info != nullptr && info->pGraph != nullptr) {
      // The graph pointer stays the real one, so calls the plug-in makes on it are not seen; the
      // trace gets a note that it was handed over.
      auto lease = membrane_->Recording();
      if (lease.get() != nullptr) lease.get()->PassedThrough("filter", IID_IFilterGraph);
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE GetClassID(CLSID* classId) override {
    if (!Usable("IBaseFilter::GetClassID")) return E_UNEXPECTED;
    return filter()->GetClassID(classId);
  }
  HRESULT STDMETHODCALLTYPE Stop() override {
    if (!Usable("IBaseFilter::Stop")) return E_UNEXPECTED;
    return filter()->Stop();
  }
  HRESULT STDMETHODCALLTYPE Pause() override {
    if (!Usable("IBaseFilter::Pause")) return E_UNEXPECTED;
    return filter()->Pause();
  }
  HRESULT STDMETHODCALLTYPE Run(REFERENCE_TIME start) override {
    if (!Usable("IBaseFilter::Run")) return E_UNEXPECTED;
    return filter()->Run(start);
  }
  HRESULT STDMETHODCALLTYPE GetState(DWORD timeoutMs, FILTER_STATE* state) override {
    if (!Usable("IBaseFilter::GetState")) return E_UNEXPECTED;
    return filter()->GetState(timeoutMs, state);
  }
  HRESULT STDMETHODCALLTYPE SetSyncSource(IReferenceClock* clock) override {
    if (!Usable("IBaseFilter::SetSyncSource")) return E_UNEXPECTED;
    // The clock goes in and, in GetSyncSource, comes out unwrapped, so neither side needs
    // translating.
    return filter()->SetSyncSource(clock);
  }
  HRESULT STDMETHODCALLTYPE GetSyncSource(IReferenceClock** clock) override {
    if (!Usable("IBaseFilter::GetSyncSource")) return E_UNEXPECTED;
    return filter()->GetSyncSource(clock);
  }
  HRESULT STDMETHODCALLTYPE JoinFilterGraph(IFilterGraph* graph, LPCWSTR name) override {
    if (!Usable("IBaseFilter::JoinFilterGraph")) return E_UNEXPECTED;
    return filter()->JoinFilterGraph(graph, name);
  }
  HRESULT STDMETHODCALLTYPE QueryVendorInfo(LPWSTR* vendorInfo) override {
    if (!Usable("IBaseFilter::QueryVendorInfo")) return E_UNEXPECTED;
    return filter()->QueryVendorInfo(vendorInfo);
  }

 private:
  IBaseFilter* filter() const { return inner<IBaseFilter>(); }
};

}  // namespace

// Each kind must map to the class whose interface `inner` points to, since the wrapper casts it
// back to that type. The switch has no default, which lets the compiler warn about an enumerator
// left out when a kind is added.
std::unique_ptr<WrapperBase> MakeWrapper(Membrane* membrane, WrapperBase::Kind kind, IUnknown* inner, int owner) {
  switch (kind) {
    case Kind::Unknown:
      return std::make_unique<UnknownWrapper>(membrane, inner, owner);
    case Kind::Filter:
      return std::make_unique<FilterWrapper>(membrane, inner, owner);
    case Kind::EnumPins:
      return std::make_unique<EnumPinsWrapper>(membrane, inner, owner);
    case Kind::Pin:
      return std::make_unique<PinWrapper>(membrane, inner, owner);
    case Kind::PropertySet:
      return MakePropertySetWrapper(membrane, inner, owner);
    case Kind::KsObject:
      return MakeKsObjectWrapper(membrane, inner, owner);
  }
  // Reached only by a value outside the cases above.
  return nullptr;
}

}  // namespace probe_membrane
