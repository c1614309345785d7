// The fake tuners' in-process COM server: the class factory of the fake tuner filter, found through
// the registration that register_tuners.sh writes into the tests' own Wine prefix.
#include <atomic>
#include <new>

#include "registered_tuner.h"

namespace registered {

// The build names the class once, for this server and for the registration.
const CLSID& FakeTunerClsid() {
  static const CLSID clsid = [] {
    CLSID parsed{};
    CLSIDFromString(L"" BDAEXT_FAKE_TUNER_CLSID, &parsed);
    return parsed;
  }();
  return clsid;
}

namespace {

std::atomic<long> g_locks{0};

// One static factory: it lives as long as the module and counts no references of its own.
class Factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    if (object != nullptr) *object = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    return CreateFakeTuner(iid, object);
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override {
    g_locks.fetch_add(lock ? 1 : -1);
    return S_OK;
  }
};

Factory g_factory;

}  // namespace
}  // namespace registered

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (clsid != registered::FakeTunerClsid()) return CLASS_E_CLASSNOTAVAILABLE;
  return registered::g_factory.QueryInterface(iid, object);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() {
  return registered::FakeTunersAlive() == 0 && registered::g_locks.load() == 0 ? S_OK : S_FALSE;
}
