// What differs between the two builds of the simulator, behind one interface: how the plug-in's
// exports are reached (linked in, or LoadLibrary on BdaExtOrlisk.dll) and how a kernel handle that
// leads to the simulated driver is opened (the native layer's hook, or the stand-in ksproxy.ax), and
// how a crash is reported (a signal handler, or an unhandled-exception filter).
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

// From now on a crash of the process (the plug-in's or the simulator's) writes `sentence` to stderr
// before the process ends as a crash does; empty: nothing is written. For --schedules, which names
// the seed of the run that crashed.
void SetCrashSentence(const std::string& sentence);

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
