// What differs between the two builds of the simulator, behind one interface: how the plug-in's
// exports are reached (linked in, or LoadLibrary on BdaExtOrlisk.dll) and how a kernel handle that
// leads to the simulated driver is opened (the native layer's hook, or the stand-in ksproxy.ax).
// CMake picks platform_native.cpp or platform_win32.cpp.
#pragma once

#include <platform/platform.h>

#include <optional>
#include <string>

#include "tools/host/plugin_exports.h"

namespace sim {

using tools::PluginExports;

// The exports of the plug-in at `path` (empty: the default one), or none with `error` saying why.
std::optional<PluginExports> LoadPlugin(const std::string& path, std::string& error);

// True when this build can load a plug-in from a path given on the command line.
bool PluginPathSupported();

using DeviceFn = HRESULT (*)(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                             ULONG* bytesReturned);

// A kernel handle on which KsSynchronousDeviceControl calls `fn`, closed on destruction.
class DeviceHandle {
 public:
  DeviceHandle(DeviceFn fn, void* context);
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  ~DeviceHandle();
  HANDLE get() const { return handle_; }

 private:
  struct Device;
  Device* device_ = nullptr;
  HANDLE handle_ = nullptr;
};

}  // namespace sim
