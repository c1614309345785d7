// The Windows build: the plug-in is BdaExtOrlisk.dll, loaded with LoadLibrary and reached through
// its exports by name; a device handle comes from the stand-in ksproxy.ax, which the DLL's
// KsSynchronousDeviceControl then reaches.
#include "platform_access.h"
#include "standin_ksproxy.h"
#include "tools/host/plugin_library.h"

namespace sim {

struct DeviceHandle::Device {};

DeviceHandle::DeviceHandle(DeviceFn fn, void* context) : handle_(StandInKsOpenDevice(fn, context)) {}

DeviceHandle::~DeviceHandle() {
  if (handle_ != nullptr) StandInKsCloseDevice(handle_);
}

bool PluginPathSupported() { return true; }

std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error) {
  std::optional<tools::PluginLibrary> library =
      tools::LoadPluginLibrary(path.empty() ? "BdaExtOrlisk.dll" : path, error);
  if (!library) return std::nullopt;
  return library->exports;
}

}  // namespace sim
