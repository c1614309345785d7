// Loading the DLL and calling its vtable: the this pointer goes first, as the x64 convention passes it.
#include "plugin_dll.h"

#include <cstdio>
#include <cstdlib>

#include "tests/support/bounded.h"

namespace wine_test {
namespace {

// A missing export comes back as a null pointer of type Fn, so callers have to test it before
// calling. The step through void* keeps the compiler from objecting to a cast between unrelated
// function types.
template <class Fn>
Fn Resolve(LPCSTR nameOrOrdinal) {
  return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(PluginModule(), nameOrOrdinal)));
}

// GetProcAddress takes a pointer whose value fits in the low 16 bits as an ordinal, so ordinal 2
// is passed as the address 2.
template <class Fn>
Fn ResolveOrdinal(WORD ordinal) {
  return Resolve<Fn>(MAKEINTRESOURCEA(ordinal));
}

using GetInfoSlotFn = bool (*)(void* self, BdaExtInfo* info);
using SendDiSEqCSlotFn = bool (*)(void* self, DiSEqCCommand* command);
using VoidSlotFn = void (*)(void* self);
using FalseSlotFn = bool (*)(void* self);

}  // namespace

HMODULE PluginModule() {
  // The initialiser runs once, on the first call, even if several threads arrive together. The
  // module is not freed here, so resolved addresses stay usable.
  static const HMODULE module = [] {
    HMODULE loaded = LoadLibraryA(kDllName);
    if (loaded == nullptr) {
      std::fprintf(stderr, "LoadLibrary(%s) failed: %lu\n", kDllName, GetLastError());
      std::abort();
    }
    return loaded;
  }();
  return module;
}

Exports ExportsByName() {
  return Exports{Resolve<CreateInstanceFn>("BdaExt_CreateInstance2"),
                 Resolve<DestroyInstanceFn>("BdaExt_DestroyInstance"),
                 Resolve<GetOfflineInfoFn>("BdaExt_GetOfflineInfo")};
}

Exports ExportsByOrdinal() {
  return Exports{ResolveOrdinal<CreateInstanceFn>(kCreateOrdinal), ResolveOrdinal<DestroyInstanceFn>(kDestroyOrdinal),
                 ResolveOrdinal<GetOfflineInfoFn>(kOfflineInfoOrdinal)};
}

// object_ stays null when the export is missing or creation fails; test the instance before
// calling a slot.
Instance::Instance(bdaext::IBdaExtCallback* host, IBaseFilter* filter) {
  const CreateInstanceFn create = ExportsByName().create;
  if (create != nullptr) object_ = create(host, nullptr, filter);
}

// object_ is cleared before the export is called, so the destructor does nothing more after an
// explicit Destroy.
void Instance::Destroy() {
  void* object = object_;
  object_ = nullptr;
  const DestroyInstanceFn destroy = ExportsByOrdinal().destroy;
  if (object != nullptr && destroy != nullptr) fakes::DestroyWithinBound(destroy, object);
}

// Slot reads the table through object_, so this and the calls below need a live instance.
bool Instance::GetInfo(BdaExtInfo* info) const {
  return reinterpret_cast<GetInfoSlotFn>(Slot(kGetInfoSlot))(object_, info);
}

bool Instance::SendDiSEqC(DiSEqCCommand* command) const {
  return reinterpret_cast<SendDiSEqCSlotFn>(Slot(kSendDiSEqCSlot))(object_, command);
}

void Instance::CallVoidSlot(int slot) const { reinterpret_cast<VoidSlotFn>(Slot(slot))(object_); }

bool Instance::CallFalseSlot(int slot) const { return reinterpret_cast<FalseSlotFn>(Slot(slot))(object_); }

}  // namespace wine_test
