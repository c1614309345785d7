// The life of a wrapper (its references, kept by the membrane under its lock, and the calls the
// plug-in makes on one it had released) and the membrane's map of the wrappers it made.
#include "tools/probe_membrane/membrane.h"

#include <platform/ks_ids.h>

#include <utility>

#include "tools/probe_membrane/com_wrappers.h"
#include "tools/request_words/request_names.h"

namespace probe_membrane {
namespace {

using probe_capture::Recorder;
using Kind = WrapperBase::Kind;
using tools::kOnFilter;

// The interface a wrapper stands for, by the name its sentences give it.
constexpr std::pair<Kind, const char*> kInterfaceNames[] = {
    {Kind::Unknown, "IUnknown"}, {Kind::Filter, "IBaseFilter"},         {Kind::EnumPins, "IEnumPins"},
    {Kind::Pin, "IPin"},         {Kind::PropertySet, "IKsPropertySet"}, {Kind::KsObject, "IKsObject"}};

// A kind missing from the table gives "?", so a new kind needs a row there to be named in the
// sentences.
const char* InterfaceName(Kind kind) {
  for (const auto& [value, name] : kInterfaceNames) {
    if (value == kind) return name;
  }
  return "?";
}

}  // namespace

// ---- Life of a wrapper --------------------------------------------------------------------------

std::string WrapperBase::Describe() const { return tools::PinText(owner_) + " " + InterfaceName(kind_); }

// refs_ counts the references held through this wrapper, each matched by one on the real object.
// The count changes under the lock, but the object is called outside it, since foreign code could
// call back into the membrane, and Misused takes the same non-recursive mutex.
ULONG WrapperBase::AddRefImpl() {
  bool dead = false;
  {
    std::lock_guard<std::mutex> lock(membrane_->mutex_);
    dead = dead_;
    if (!dead) ++refs_;
  }
  if (dead) {
    membrane_->Misused("the plug-in called AddRef on " + Describe() + " after releasing it");
    return 0;
  }
  return inner_->AddRef();
}

// The outcome is settled under the lock and acted on after it. With refs_ at 2, two releases pass
// on and the second marks the wrapper dead; a third is noted as misuse and never reaches the real
// object.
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
      // The wrapper itself stays in wrappers_, so late calls still find valid memory and can be
      // named. Leaving live_ lets an object later handed out at the same address get a new
      // wrapper.
      dead_ = true;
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
  // For the last reference this may destroy the real object, which is why dead_ is set beforehand.
  return inner_->Release();
}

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
  // Clears the output, as COM expects of a failed query.
  if (!Usable("QueryInterface")) {
    if (object != nullptr) *object = nullptr;
    return E_UNEXPECTED;
  }
  // A null output is left for the real object to answer.
  if (object == nullptr) return inner_->QueryInterface(iid, object);
  void* given = nullptr;
  const HRESULT result = inner_->QueryInterface(iid, &given);
  {
    // This scope ends the lease before WrapQueried, which may take one of its own.
    auto lease = membrane_->Recording();
    if (Recorder* recorder = lease.get()) {
      // Refusals are recorded as well as successes. An owner below 0 gets no property set answer,
      // while the KsObject answer is recorded for any owner.
      if (iid == platform::kIidKsPropertySet && owner_ >= 0) recorder->PropertySetAnswer(owner_, result);
      if (iid == platform::kIidKsObject) recorder->KsObjectAnswer(owner_, result);
    }
  }
  *object = SUCCEEDED(result) && given != nullptr ? membrane_->WrapQueried(iid, given, owner_, tools::PinText(owner_))
                                                  : given;
  return result;
}

// ---- The membrane ---------------------------------------------------------------------------------

Membrane::Membrane(Recorder* recorder) { gate_.Open(recorder); }

// Closing the gate first waits for calls that are still recording. Dead wrappers are freed with
// the vector.
Membrane::~Membrane() {
  gate_.Close();
  std::lock_guard<std::mutex> lock(mutex_);
  for (std::unique_ptr<WrapperBase>& wrapper : wrappers_) {
    // Still held by the plug-in: left alive on purpose, with its references on the real object.
    if (!wrapper->dead_) static_cast<void>(wrapper.release());
  }
}

// `filter` must not be null. The added reference is the probe's own and belongs to the wrapper
// until Leave. The lock is taken only after Wrap, which locks the same mutex.
IBaseFilter* Membrane::Enter(IBaseFilter* filter) {
  filter->AddRef();
  WrapperBase* root = Wrap(Kind::Filter, filter, kOnFilter);
  std::lock_guard<std::mutex> lock(mutex_);
  // From here ReleaseImpl refuses to give up the last reference, and held() leaves it out of its
  // count.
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
    // one too many by the plug-in. A second Leave finds no root and does nothing.
    if (root != nullptr) root->root_ = false;
  }
  if (root != nullptr) root->ReleaseImpl();
}

// Takes over one reference the caller has on `inner` and adds none. The key is kind and pointer,
// so a pin handed out twice while live gives one wrapper with refs_ 2, which keeps its first
// owner, while another interface of the same object has a wrapper and count of its own.
WrapperBase* Membrane::Wrap(WrapperBase::Kind kind, void* inner, int owner) {
  if (inner == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = live_.find({kind, inner});
  if (found != live_.end()) {
    ++found->second->refs_;
    return found->second;
  }
  wrappers_.push_back(MakeWrapper(this, kind, static_cast<IUnknown*>(inner), owner));
  WrapperBase* wrapper = wrappers_.back().get();
  live_[{kind, inner}] = wrapper;
  return wrapper;
}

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
    // A filter is named as such whichever object was asked for it; the other kinds inherit the
    // owner of the object queried.
    return Wrap(row.kind, inner, row.kind == Kind::Filter ? kOnFilter : owner)->Interface();
  }
  // An interface outside the table goes to the plug-in as the real one, with only its identifier
  // recorded.
  auto lease = Recording();
  if (lease.get() != nullptr) lease.get()->PassedThrough(ownerName, iid);
  return inner;
}

// Adds no reference: the result is good only while the wrapper's own reference lasts. Dead
// wrappers are skipped, as their real object may be gone.
IPin* Membrane::Unwrap(IPin* pin) const {
  if (pin == nullptr) return nullptr;
  std::lock_guard<std::mutex> lock(mutex_);
  for (const std::unique_ptr<WrapperBase>& wrapper : wrappers_) {
    if (wrapper->kind() == Kind::Pin && !wrapper->dead_ && wrapper->Interface() == pin) {
      return static_cast<IPin*>(wrapper->inner_);
    }
  }
  return pin;
}

std::vector<Membrane::Held> Membrane::held() const {
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<Held> held;
  for (const auto& [key, wrapper] : live_) {
    // The probe's own reference is not the plug-in's: a root with refs_ 3 is listed with 2, and
    // one with refs_ 1 is left out.
    const ULONG references = wrapper->refs_ - (wrapper->root_ ? 1 : 0);
    if (references > 0) held.push_back(Held{wrapper->kind(), wrapper->owner(), wrapper->Describe(), references});
  }
  return held;
}

std::vector<std::string> Membrane::misuse() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return misuse_;
}

// Must be called without mutex_ held, as it locks it. The sentence is kept for misuse() even when
// no recorder is attached.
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

}  // namespace probe_membrane
