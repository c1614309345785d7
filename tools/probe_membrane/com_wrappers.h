// The forwarding objects the membrane hands to the plug-in, one class per interface it follows.
// Each method passes its arguments on as they came, wraps the interfaces the object hands back and
// tells the recorder what it saw; results are returned as the object gave them. The graph's objects
// (IUnknown, the filter, its pin enumerators and pins) are in com_wrappers.cpp; the two the driver's
// requests go through (IKsPropertySet, IKsObject) in property_wrappers.cpp.
#pragma once

#include <platform/platform.h>

#include <memory>

#include "tools/probe_membrane/membrane.h"

namespace probe_membrane {

// The IUnknown part of every wrapper, for the interface it stands for.
template <class I, WrapperBase::Kind kKind>
class Forwarding : public I, public WrapperBase {
 public:
  Forwarding(Membrane* membrane, IUnknown* inner, int owner) : WrapperBase(membrane, kKind, inner, owner) {}
  void* Interface() override { return static_cast<I*>(this); }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    return QueryInterfaceImpl(iid, object);
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return AddRefImpl(); }
  ULONG STDMETHODCALLTYPE Release() override { return ReleaseImpl(); }
};

// A new wrapper of `kind` over `inner`, which it holds one reference on.
std::unique_ptr<WrapperBase> MakeWrapper(Membrane* membrane, WrapperBase::Kind kind, IUnknown* inner, int owner);
std::unique_ptr<WrapperBase> MakePropertySetWrapper(Membrane* membrane, IUnknown* inner, int owner);
std::unique_ptr<WrapperBase> MakeKsObjectWrapper(Membrane* membrane, IUnknown* inner, int owner);

}  // namespace probe_membrane
