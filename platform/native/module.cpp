// The plug-in's module on the Linux build, where it is linked in: references to it are only counted,
// so that tests can see a thread take one and give it back as its last act.
#include <platform/native_hooks.h>

#include <atomic>

#include "threads.h"

namespace native {
namespace {

std::atomic<int> g_moduleReferences{0};

// What the module handle points at; never read.
const char kPluginModule = 0;

HMODULE PluginModule() { return const_cast<char*>(&kPluginModule); }

}  // namespace

int ModuleReferenceCount() { return g_moduleReferences.load(); }

namespace own {

BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  if (module == nullptr) return FALSE;
  *module = nullptr;
  // By name there is no module to find: the plug-in is not a file here.
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS) == 0 || moduleName == nullptr) return FALSE;
  if ((flags & GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT) == 0) native::g_moduleReferences.fetch_add(1);
  *module = native::PluginModule();
  return TRUE;
}

void FreeLibraryAndExitThread(HMODULE module, DWORD /*exitCode*/) {
  if (module == native::PluginModule()) native::g_moduleReferences.fetch_sub(1);
  native::ExitCurrentThread();
}

}  // namespace own
}  // namespace native
