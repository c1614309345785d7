// The Windows build: the plug-in is BdaExtOrlisk.dll, loaded with LoadLibrary and reached through
// its exports by name; a device handle comes from the stand-in ksproxy.ax, which the DLL's
// KsSynchronousDeviceControl then reaches.
#include "platform_access.h"
#include "standin_ksproxy.h"

namespace sim {
namespace {

constexpr const char* kDefaultDll = "BdaExtOrlisk.dll";

template <class Fn>
bool Resolve(HMODULE module, const char* name, Fn& fn, std::string& error, const std::string& path) {
  fn = reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
  if (fn == nullptr) error = path + " lacks the export " + name;
  return fn != nullptr;
}

}  // namespace

struct DeviceHandle::Device {};

DeviceHandle::DeviceHandle(DeviceFn fn, void* context) : handle_(StandInKsOpenDevice(fn, context)) {}

DeviceHandle::~DeviceHandle() {
  if (handle_ != nullptr) StandInKsCloseDevice(handle_);
}

bool PluginPathSupported() { return true; }

std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error) {
  const std::string file = path.empty() ? kDefaultDll : path;
  // The module stays loaded for the life of the program.
  HMODULE module = LoadLibraryA(file.c_str());
  if (module == nullptr) {
    error = "cannot load " + file + " (error " + std::to_string(GetLastError()) + ")";
    return std::nullopt;
  }
  PluginExports exports;
  if (!Resolve(module, "BdaExt_CreateInstance2", exports.create, error, file) ||
      !Resolve(module, "BdaExt_DestroyInstance", exports.destroy, error, file) ||
      !Resolve(module, "BdaExt_GetOfflineInfo", exports.offlineInfo, error, file)) {
    return std::nullopt;
  }
  exports.origin = file + " (LoadLibrary)";
  return exports;
}

}  // namespace sim
