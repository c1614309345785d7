// The forwarding objects. Each method passes its arguments on as they came, wraps the interfaces the
// object hands back, and tells the recorder what it saw; results are returned as the object gave them.
#include "com_wrappers.h"

#include <platform/ks_ids.h>

#include <algorithm>
#include <cstring>

namespace probe {
namespace {

using Kind = WrapperBase::Kind;
using tools::kOnFilter;
using tools::kUnknownPin;

// Property values larger than this are decoded from the caller's buffer rather than from a copy.
constexpr std::size_t kLargestCopied = 64 * 1024;

// What the plug-in sent, as it was before the driver could touch it.
class Snapshot {
 public:
  // The bytes are copied before the driver is called, since it may write into the same buffer. A
  // null pointer or a length above kLargestCopied makes no copy, and data() then gives the
  // caller's own pointer: 65536 bytes are still copied, 65537 are not.
  Snapshot(const void* data, std::size_t length) : live_(data) {
    if (data != nullptr && length <= kLargestCopied) {
      const auto* bytes = static_cast<const std::uint8_t*>(data);
      copy_.assign(bytes, bytes + length);
      copied_ = true;
    }
  }
  // When a copy was made, the pointer leads into this object, so the Snapshot has to outlive every
  // use of it; Set keeps it until Record has returned.
  const void* data() const { return copied_ ? static_cast<const void*>(copy_.data()) : live_; }

 private:
  const void* live_;
  std::vector<std::uint8_t> copy_;
  bool copied_ = false;
};

// The interface's name as it appears in Describe(), and so in the misuse reports and the list of
// held references. The "?" is reached only by a value outside the enumeration.
const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Unknown:
      return "IUnknown";
    case Kind::Filter:
      return "IBaseFilter";
    case Kind::EnumPins:
      return "IEnumPins";
    case Kind::Pin:
      return "IPin";
    case Kind::PropertySet:
      return "IKsPropertySet";
    case Kind::KsObject:
      return "IKsObject";
  }
  return "?";
}

// kOnFilter is tested before the sign, so that it is not taken for an unknown pin whatever its
// value. Any other negative owner is a pin whose place is not known: owner 1 gives "pin 1",
// kUnknownPin gives "pin ?" if it is negative.
std::string OwnerName(int owner) {
  if (owner == kOnFilter) return "filter";
  if (owner < 0) return "pin ?";
  return "pin " + std::to_string(owner);
}

// The IUnknown part of every wrapper, for the interface it stands for.
template <class I, Kind kKind>
class Forwarding : public I, public WrapperBase {
 public:
  Forwarding(Membrane* membrane, IUnknown* inner, int owner) : WrapperBase(membrane, kKind, inner, owner) {}
  void* Interface() override { return static_cast<I*>(this); }

  // These three only tie the interface's virtual methods to the shared code in WrapperBase. Each
  // wrapper counts its own references, so an object seen through two interfaces has two wrappers
  // and two counts.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceImpl(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
};

class UnknownWrapper final : public Forwarding<IUnknown, Kind::Unknown> {
 public:
  using Forwarding::Forwarding;
};

class EnumPinsWrapper final : public Forwarding<IEnumPins, Kind::EnumPins> {
 public:
  using Forwarding::Forwarding;
  // For a cloned enumerator, which begins where the one it was cloned from stands and not at the
  // first pin.
  void StartAt(int position) { position_ = position; }

  // The pins get their place in the enumeration, which the trace names them by.
  HRESULT STDMETHODCALLTYPE Next(ULONG count, IPin** pins, ULONG* fetched) override {
    if (!Usable("IEnumPins::Next")) return E_UNEXPECTED;
    // The object fills the caller's array with its real pins; the loop below replaces each one in
    // place, so that the plug-in gets wrappers only.
    const HRESULT result = inner<IEnumPins>()->Next(count, pins, fetched);
    if (pins == nullptr) return result;
    // A caller may leave out `fetched` only when it asks for one pin, by COM's rule for
    // enumerators; S_OK then means that the pin was handed over, and S_FALSE that there was none.
    ULONG handed = fetched != nullptr ? *fetched : (result == S_OK ? count : 0);
    // A count larger than the caller's array would lead the loop past its end.
    handed = std::min(handed, count);
    for (ULONG i = 0; i < handed; ++i) {
      // With position_ at 2 and two pins handed over, they are wrapped as pins 2 and 3 and
      // position_ becomes 4. The reference that came with each real pin passes to its wrapper.
      WrapperBase* pin = membrane_->Wrap(Kind::Pin, pins[i], position_ + static_cast<int>(i));
      pins[i] = pin != nullptr ? static_cast<IPin*>(pin->Interface()) : nullptr;
    }
    position_ += static_cast<int>(handed);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Skip(ULONG count) override {
    if (!Usable("IEnumPins::Skip")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Skip(count);
    // Keeps the numbering in step with the real enumerator: from 0, a Skip(2) makes the next pin
    // handed over pin 2.
    if (SUCCEEDED(result)) position_ += static_cast<int>(count);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Reset() override {
    if (!Usable("IEnumPins::Reset")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Reset();
    if (SUCCEEDED(result)) position_ = 0;
    return result;
  }
  HRESULT STDMETHODCALLTYPE Clone(IEnumPins** clone) override {
    if (!Usable("IEnumPins::Clone")) return E_UNEXPECTED;
    const HRESULT result = inner<IEnumPins>()->Clone(clone);
    if (SUCCEEDED(result) && clone != nullptr && *clone != nullptr) {
      // The cast holds because MakeWrapper builds an EnumPinsWrapper for this kind, and live_ is
      // keyed by the kind as well as the pointer.
      auto* wrapper = static_cast<EnumPinsWrapper*>(membrane_->Wrap(Kind::EnumPins, *clone, owner()));
      wrapper->StartAt(position_);
      *clone = wrapper;
    }
    return result;
  }

 private:
  int position_ = 0;  // enumerators are used by one thread at a time
};

// Pins go through here in both directions: those the object hands out are wrapped, and those the
// plug-in passes in are unwrapped, so that the driver does not meet a wrapper of its own pin.
class PinWrapper final : public Forwarding<IPin, Kind::Pin> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE QueryDirection(PIN_DIRECTION* direction) override {
    if (!Usable("IPin::QueryDirection")) return E_UNEXPECTED;
    const HRESULT result = pin()->QueryDirection(direction);
    auto lease = membrane_->Recording();
    // The result goes along with the direction, because a failed call is recorded too.
    if (lease.get() != nullptr && direction != nullptr) lease.get()->PinDirection(owner(), result, *direction);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Connect(IPin* receivePin, const AM_MEDIA_TYPE* type) override {
    if (!Usable("IPin::Connect")) return E_UNEXPECTED;
    // The plug-in may hold the other pin as a wrapper, while the driver needs the real object. A
    // pin that is not one of ours goes through unchanged.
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
    // WrapPin lets a null pin stay null. The wrapper takes over the reference that ConnectedTo
    // gave on the real pin, so the plug-in's one Release of the wrapper settles it.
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
    // pFilter may be null for a pin without a filter, and Wrap answers null with null, which could
    // not be asked for its Interface(). For the filter already wrapped under the same pointer,
    // Wrap returns that wrapper, and the plug-in sees the filter it knows.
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
    return pin()->EnumMediaTypes(types);
  }
  HRESULT STDMETHODCALLTYPE QueryInternalConnections(IPin** pins, ULONG* count) override {
    if (!Usable("IPin::QueryInternalConnections")) return E_UNEXPECTED;
    const HRESULT result = pin()->QueryInternalConnections(pins, count);
    // S_FALSE means the array was too small and holds nothing the caller owns.
    if (result == S_OK && pins != nullptr && count != nullptr) {
      for (ULONG i = 0; i < *count; ++i) pins[i] = WrapPin(pins[i]);
    }
    return result;
  }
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
    WrapperBase* wrapper = membrane_->Wrap(Kind::Pin, other, kUnknownPin);
    return wrapper != nullptr ? static_cast<IPin*>(wrapper->Interface()) : nullptr;
  }
};

// Most calls go straight through. The ones that hand out pins or an enumerator wrap them, because
// the plug-in would otherwise reach the real pins and its requests would not be seen.
class FilterWrapper final : public Forwarding<IBaseFilter, Kind::Filter> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE EnumPins(IEnumPins** pins) override {
    if (!Usable("IBaseFilter::EnumPins")) return E_UNEXPECTED;
    const HRESULT result = filter()->EnumPins(pins);
    if (SUCCEEDED(result) && pins != nullptr && *pins != nullptr) {
      *pins = static_cast<IEnumPins*>(membrane_->Wrap(Kind::EnumPins, *pins, owner())->Interface());
      // Recorded only once an enumerator was really handed over; a failed call leaves no mark
      // here.
      auto lease = membrane_->Recording();
      if (lease.get() != nullptr) lease.get()->EnumeratedPins();
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE FindPin(LPCWSTR id, IPin** pin) override {
    if (!Usable("IBaseFilter::FindPin")) return E_UNEXPECTED;
    // A pin found by its id tells nothing of its place in the enumeration, hence kUnknownPin
    // below, unless a live wrapper already has the number.
    const HRESULT result = filter()->FindPin(id, pin);
    if (SUCCEEDED(result) && pin != nullptr && *pin != nullptr) {
      *pin = static_cast<IPin*>(membrane_->Wrap(Kind::Pin, *pin, kUnknownPin)->Interface());
    }
    return result;
  }
  HRESULT STDMETHODCALLTYPE QueryFilterInfo(FILTER_INFO* info) override {
    if (!Usable("IBaseFilter::QueryFilterInfo")) return E_UNEXPECTED;
    const HRESULT result = filter()->QueryFilterInfo(info);
    // The graph is handed on unwrapped, so what the plug-in does with it is not followed; the
    // recorder is told that such an interface went out.
    if (SUCCEEDED(result) && info != nullptr && info->pGraph != nullptr) {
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

// The requests to the driver pass here. Each one runs in the same order: Hold() before the call,
// the call itself, then Record() with the result.
class PropertySetWrapper final : public Forwarding<IKsPropertySet, Kind::PropertySet> {
 public:
  using Forwarding::Forwarding;

  HRESULT STDMETHODCALLTYPE Set(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength) override {
    if (!Usable("IKsPropertySet::Set")) return E_UNEXPECTED;
    Hold();
    // Has to stand before the call: a driver that writes into the buffer would otherwise make the
    // trace show its bytes as those the plug-in sent.
    const Snapshot sent(propertyData, dataLength);
    const HRESULT result =
        inner<IKsPropertySet>()->Set(set, id, instanceData, instanceLength, propertyData, dataLength);
    Record(tools::PinRequest::Kind::Set, set, id, instanceLength, sent.data(), dataLength, 0, result);
    return result;
  }
  HRESULT STDMETHODCALLTYPE Get(REFGUID set, DWORD id, LPVOID instanceData, DWORD instanceLength, LPVOID propertyData,
                                DWORD dataLength, DWORD* bytesReturned) override {
    if (!Usable("IKsPropertySet::Get")) return E_UNEXPECTED;
    Hold();
    const HRESULT result =
        inner<IKsPropertySet>()->Get(set, id, instanceData, instanceLength, propertyData, dataLength, bytesReturned);
    // No snapshot is needed here, as the value of interest is what the driver has put into the
    // buffer by now.
    Record(tools::PinRequest::Kind::Get, set, id, instanceLength, propertyData, dataLength, 0, result);
    return result;
  }
  HRESULT STDMETHODCALLTYPE QuerySupported(REFGUID set, DWORD id, DWORD* typeSupport) override {
    if (!Usable("IKsPropertySet::QuerySupported")) return E_UNEXPECTED;
    Hold();
    const HRESULT result = inner<IKsPropertySet>()->QuerySupported(set, id, typeSupport);
    // typeSupport is read only after S_OK, since nothing says that a failed call has set it; 0 is
    // recorded in its place.
    const DWORD support = result == S_OK && typeSupport != nullptr ? *typeSupport : 0;
    Record(tools::PinRequest::Kind::QuerySupported, set, id, 0, nullptr, 0, support, result);
    return result;
  }

 private:
  // The lease ends with this method, and Record takes another after the call, so none is held
  // while the driver works on the request.
  void Hold() {
    auto lease = membrane_->Recording();
    if (lease.get() != nullptr) lease.get()->BeforeRequest();
  }
  void Record(tools::PinRequest::Kind kind, REFGUID set, DWORD id, DWORD instanceLength, const void* value,
              DWORD valueLength, DWORD support, HRESULT result) {
    // Without a recorder the request is simply not recorded; the plug-in gets the driver's answer
    // all the same.
    auto lease = membrane_->Recording();
    if (lease.get() == nullptr) return;
    tools::PinRequest request{kind, owner(), set, id, instanceLength, value, valueLength};
    request.support = support;
    request.result = result;
    lease.get()->PinRequest(request);
  }
};

class KsObjectWrapper final : public Forwarding<IKsObject, Kind::KsObject> {
 public:
  using Forwarding::Forwarding;

  // The handle is the real one: requests sent on it go to the kernel without passing these
  // wrappers, so the recorder has to learn which owner it belongs to.
  HANDLE STDMETHODCALLTYPE KsGetObjectHandle() override {
    if (!Usable("IKsObject::KsGetObjectHandle")) return nullptr;
    HANDLE handle = inner<IKsObject>()->KsGetObjectHandle();
    auto lease = membrane_->Recording();
    if (lease.get() != nullptr) lease.get()->ObjectHandle(owner(), handle);
    return handle;
  }
};

// Fixes which class stands for which kind. The casts from Interface() back to IPin, IBaseFilter or
// IEnumPins elsewhere rely on this pairing, so a new kind needs its case here, in KindName and in
// the table of WrapQueried.
std::unique_ptr<WrapperBase> MakeWrapper(Membrane* membrane, Kind kind, IUnknown* inner, int owner) {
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
      return std::make_unique<PropertySetWrapper>(membrane, inner, owner);
    case Kind::KsObject:
      return std::make_unique<KsObjectWrapper>(membrane, inner, owner);
  }
  return nullptr;
}

}  // namespace

// ---- Life of a wrapper --------------------------------------------------------------------------

std::string WrapperBase::Describe() const { return OwnerName(owner_) + " " + KindName(kind_); }

// Each reference on a wrapper stands for one on the real object: refs_ counts it here, and the
// call is then passed on. The number returned is the real object's.
ULONG WrapperBase::AddRefImpl() {
  bool dead = false;
  {
    // dead_ is read and refs_ raised under one lock, so that a Release on another thread cannot
    // end the wrapper between the two.
    std::lock_guard<std::mutex> lock(membrane_->mutex_);
    dead = dead_;
    if (!dead) ++refs_;
  }
  // Reported after the lock is let go, because Misused takes the same mutex, which is not
  // recursive. The real object is not called, as it may be gone.
  if (dead) {
    membrane_->Misused("the plug-in called AddRef on " + Describe() + " after releasing it");
    return 0;
  }
  return inner_->AddRef();
}

// The case is chosen under the lock and acted on after it, since both Misused and the real Release
// must run unlocked. Only a proper release reaches the real object. For the root filter at count
// 1, an AddRef and two Releases give 2, then 1, then a report with the count still 1.
ULONG WrapperBase::ReleaseImpl() {
  enum class Outcome { Passed, AfterLast, BeyondTheProbes } outcome = Outcome::Passed;
  {
    std::lock_guard<std::mutex> lock(membrane_->mutex_);
    if (dead_) {
      outcome = Outcome::AfterLast;
    } else if (root_ && refs_ == 1) {
      // The last reference on the filter is the probe's own: the object stays as the probe holds it.
      outcome = Outcome::BeyondTheProbes;
    } else if (--refs_ == 0) {
      dead_ = true;
      // Taken out of live_ before the real Release below, while our reference still keeps the
      // object. Afterwards its address may be used for a new object, which must get a wrapper of
      // its own. The dead wrapper itself stays in wrappers_, so a late call still finds it and can
      // be reported.
      membrane_->live_.erase({kind_, static_cast<void*>(inner_)});
    }
  }
  switch (outcome) {
    case Outcome::AfterLast:
      membrane_->Misused("the plug-in released " + Describe() + " after its last reference was gone");
      return 0;
    case Outcome::BeyondTheProbes:
      membrane_->Misused("the plug-in released the filter once more than it had referenced it");
      return 1;
    case Outcome::Passed:
      break;
  }
  return inner_->Release();
}

// The guard at the head of the forwarding methods: on false they must return without touching
// inner_, whose reference is already given back. The caller must not hold mutex_.
bool WrapperBase::Usable(const char* method) {
  bool dead = false;
  {
    std::lock_guard<std::mutex> lock(membrane_->mutex_);
    dead = dead_;
  }
  if (dead)
    membrane_->Misused("the plug-in called " + std::string(method) + " on " + Describe() + " after releasing it");
  return !dead;
}

HRESULT WrapperBase::QueryInterfaceImpl(REFIID iid, void** object) {
  if (!Usable("QueryInterface")) {
    if (object != nullptr) *object = nullptr;
    return E_UNEXPECTED;
  }
  // Left to the real object, which gives its own answer to a null pointer; there is nothing to
  // wrap.
  if (object == nullptr) return inner_->QueryInterface(iid, object);
  // The real pointer is received in a local, so that the caller's variable is set once, with the
  // wrapper or the interface passed through.
  void* given = nullptr;
  const HRESULT result = inner_->QueryInterface(iid, &given);
  {
    auto lease = membrane_->Recording();
    if (Recorder* recorder = lease.get()) {
      // The answer on the property set is recorded for pins with a known place only, the one on
      // IKsObject for every owner. Refusals are recorded as well.
      if (iid == platform::kIidKsPropertySet && owner_ >= 0) recorder->PropertySetAnswer(owner_, result);
      if (iid == platform::kIidKsObject) recorder->KsObjectAnswer(owner_, result);
    }
  }
  *object =
      SUCCEEDED(result) && given != nullptr ? membrane_->WrapQueried(iid, given, owner_, OwnerName(owner_)) : given;
  return result;
}

// ---- The membrane ---------------------------------------------------------------------------------

Membrane::Membrane(Recorder* recorder) { gate_.Open(recorder); }

// The gate closes before the wrappers are gone through. Dead wrappers remain owned by wrappers_
// and are deleted with it.
Membrane::~Membrane() {
  gate_.Close();
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::unique_ptr<WrapperBase>& wrapper : wrappers_) {
    // Still held by the plug-in: left alive on purpose, with its references on the real object.
    if (!wrapper->dead_) static_cast<void>(wrapper.release());
  }
}

// The filter must not be null. Wrap takes over a reference, so one is added for it first: this is
// the probe's own, held until Leave(). The returned pointer carries no further reference for the
// plug-in.
IBaseFilter* Membrane::Enter(IBaseFilter* filter) {
  filter->AddRef();
  WrapperBase* root = Wrap(Kind::Filter, filter, kOnFilter);
  std::lock_guard<std::mutex> lock(mutex_);
  // Marks the wrapper whose last reference ReleaseImpl refuses to give up to the plug-in.
  root->root_ = true;
  root_ = root;
  return static_cast<IBaseFilter*>(root->Interface());
}

void Membrane::Leave() {
  WrapperBase* root = nullptr;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    root = root_;
    root_ = nullptr;
    // Must be cleared before ReleaseImpl, which would otherwise take the probe's own release for
    // one too many by the plug-in. A second Leave() finds no root and does nothing.
    if (root != nullptr) root->root_ = false;
  }
  // Outside the lock, as ReleaseImpl takes it again. If the plug-in still holds references, the
  // wrapper lives on and held() lists them in full.
  if (root != nullptr) root->ReleaseImpl();
}

// Takes over one reference that the caller owns on `inner`. A live wrapper of the same kind and
// pointer is used again, which keeps COM identity: asking two interfaces of an object for IUnknown
// gives the same wrapper.
WrapperBase* Membrane::Wrap(WrapperBase::Kind kind, void* inner, int owner) {
  if (inner == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = live_.find({kind, inner});
  if (found != live_.end()) {
    // The count grows because the real object was referenced once more for this hand-over. `owner`
    // is ignored here: a pin enumerated as pin 1 and found again by its id stays pin 1.
    ++found->second->refs_;
    return found->second;
  }
  // `inner` may be taken as IUnknown because a COM interface begins with IUnknown's methods, at
  // the same address.
  wrappers_.push_back(MakeWrapper(this, kind, static_cast<IUnknown*>(inner), owner));
  WrapperBase* wrapper = wrappers_.back().get();
  // The kind belongs to the key, as an object's IUnknown and another of its interfaces can share
  // one address and still need different wrappers.
  live_[{kind, inner}] = wrapper;
  return wrapper;
}

// `inner` must be a non-null interface of the type `iid` names, with a reference to take over;
// QueryInterfaceImpl checks for null before it calls.
void* Membrane::WrapQueried(REFIID iid, void* inner, int owner, const std::string& ownerName) {
  struct Followed {
    const IID* iid;
    Kind kind;
  };
  const Followed followed[] = {
      {&platform::kIidUnknown, Kind::Unknown},
      {&IID_IBaseFilter, Kind::Filter},
      {&IID_IEnumPins, Kind::EnumPins},
      {&IID_IPin, Kind::Pin},
      {&platform::kIidKsPropertySet, Kind::PropertySet},
      {&platform::kIidKsObject, Kind::KsObject},
  };
  for (const Followed& row : followed) {
    if (*row.iid != iid) continue;
    // A filter is named as the filter even when it was asked for through a pin; the other kinds
    // keep the owner they were asked from.
    return Wrap(row.kind, inner, row.kind == Kind::Filter ? kOnFilter : owner)->Interface();
  }
  // An interface outside the table is given out as it is, and calls on it are not seen; only its
  // passing is recorded.
  auto lease = Recording();
  if (lease.get() != nullptr) lease.get()->PassedThrough(ownerName, iid);
  return inner;
}

// Finds the wrapper by comparing addresses, without calling the pin, which may be a foreign one.
// No reference is added: the result is good for as long as the caller keeps the wrapper.
IPin* Membrane::Unwrap(IPin* pin) const {
  if (pin == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::unique_ptr<WrapperBase>& wrapper : wrappers_) {
    // A dead wrapper is passed over, because its inner_ may no longer exist.
    if (wrapper->kind() == Kind::Pin && !wrapper->dead_ && wrapper->Interface() == pin) {
      return static_cast<IPin*>(wrapper->inner_);
    }
  }
  return pin;
}

// What the plug-in has not released, read from the live wrappers. The probe's own reference on the
// root is left out: a root count of 3 is listed as 2, and a count of 1 not at all.
std::vector<Membrane::Held> Membrane::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Held> held;
  for (const auto& [key, wrapper] : live_) {
    const ULONG references = wrapper->refs_ - (wrapper->root_ ? 1 : 0);
    if (references > 0) held.push_back(Held{wrapper->kind(), wrapper->owner(), wrapper->Describe(), references});
  }
  return held;
}

std::vector<std::string> Membrane::misuse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return misuse_;
}

// Counts dead wrappers too, since wrappers_ only grows until the membrane is destroyed.
std::size_t Membrane::wrappersMade() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wrappers_.size();
}

// Must be called without mutex_ held. The sentence is kept for misuse() even when there is no
// recorder to show it in the trace.
void Membrane::Misused(const std::string& what) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    misuse_.push_back(what);
  }
  auto lease = Recording();
  if (lease.get() == nullptr) return;
  tools::Event event;
  event.source = "probe";
  event.text = what;
  event.fields = {{"event", "misuse"}, {"what", what}};
  lease.get()->trace().Emit(std::move(event));
}

}  // namespace probe
