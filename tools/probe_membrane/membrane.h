// The membrane around the tuner filter the plug-in is handed. The plug-in gets a wrapper of the
// filter; every interface it obtains through it (the pin enumerators, the pins, their IKsPropertySet,
// the filter's IKsObject, IUnknown) comes wrapped too (com_wrappers.cpp, property_wrappers.cpp). A
// wrapper passes every call on unchanged to the object it wraps and records the property requests.
// Its references are the plug-in's: each AddRef and Release goes on to the object, so the object's
// count is at every moment what it would be without the probe, and when the plug-in lets go of the
// last one the wrapper releases the object and dies.
//
// One wrapper stands for one interface pointer of one object while the plug-in holds it, so that the
// same pointer handed over twice gives the same wrapper, and IUnknown asked of any interface of an
// object gives one wrapper as long as the object answers one IUnknown. The membrane keeps that map,
// the references and the misuse it saw.
#pragma once

#include <platform/platform.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "tools/probe_capture/recorder.h"
#include "tools/probe_capture/recorder_gate.h"

namespace probe_membrane {

class Membrane;

class WrapperBase {
 public:
  enum class Kind { Unknown, Filter, EnumPins, Pin, PropertySet, KsObject };

  WrapperBase(Membrane* membrane, Kind kind, IUnknown* inner, int owner)
      : membrane_(membrane), kind_(kind), inner_(inner), owner_(owner) {}
  WrapperBase(const WrapperBase&) = delete;
  WrapperBase& operator=(const WrapperBase&) = delete;
  virtual ~WrapperBase() = default;

  // The wrapper as the COM interface it stands for.
  virtual void* Interface() = 0;
  Kind kind() const { return kind_; }
  int owner() const { return owner_; }
  // "pin 0 IKsPropertySet", "filter IBaseFilter", ...
  std::string Describe() const;

 protected:
  ULONG AddRefImpl();
  ULONG ReleaseImpl();
  HRESULT QueryInterfaceImpl(REFIID iid, void** object);
  // False (and the misuse recorded) for a call on a wrapper the plug-in had already released in full:
  // such a call is not passed on, as the object may be gone.
  bool Usable(const char* method);
  template <class T>
  T* inner() const {
    return static_cast<T*>(inner_);
  }

  Membrane* membrane_;

 private:
  friend class Membrane;
  Kind kind_;
  IUnknown* inner_;
  int owner_;
  // Guarded by the membrane's lock.
  ULONG refs_ = 1;
  bool dead_ = false;
  bool root_ = false;  // the filter the probe itself holds one reference on
};

class Membrane {
 public:
  explicit Membrane(probe_capture::Recorder* recorder);
  Membrane(const Membrane&) = delete;
  Membrane& operator=(const Membrane&) = delete;
  // Frees the wrappers the plug-in released. Wrappers it still holds are left alive, with the
  // references they hold on the real objects, since it may still call them.
  ~Membrane();

  // The filter to hand to the plug-in: a wrapper with one reference of the probe's own, which holds
  // one reference on `filter` until Leave.
  IBaseFilter* Enter(IBaseFilter* filter);
  void Leave();

  // The wrapper for an interface pointer that came with one reference from a wrapped object's call;
  // that reference becomes one of the wrapper's. Null stays null.
  WrapperBase* Wrap(WrapperBase::Kind kind, void* inner, int owner);
  // The same for what QueryInterface gave: wrapped for the interfaces the probe records or follows
  // (IUnknown, IBaseFilter, IEnumPins, IPin, IKsPropertySet, IKsObject), handed over unchanged
  // otherwise.
  void* WrapQueried(REFIID iid, void* inner, int owner, const std::string& ownerName);
  // The object behind a wrapper the plug-in passes back as an argument; other pointers unchanged.
  IPin* Unwrap(IPin* pin) const;

  // Ends the recording: calls after this are passed on without being recorded.
  void Seal() { gate_.Close(); }
  probe_capture::RecorderGate::Lease Recording() { return gate_.Enter(); }

  struct Held {
    WrapperBase::Kind kind;
    int owner;
    std::string what;
    ULONG references;
  };
  // The wrappers the plug-in holds now, with its references on each (the filter's without the probe's).
  std::vector<Held> held() const;
  // Releases beyond what the plug-in held and calls on released interfaces, in words.
  std::vector<std::string> misuse() const;

 private:
  friend class WrapperBase;
  void Misused(const std::string& what);

  probe_capture::RecorderGate gate_;
  mutable std::mutex mutex_;
  std::map<std::pair<WrapperBase::Kind, void*>, WrapperBase*> live_;
  std::vector<std::unique_ptr<WrapperBase>> wrappers_;
  std::vector<std::string> misuse_;
  WrapperBase* root_ = nullptr;
};

}  // namespace probe_membrane
