// The kernel handle of a simulated tuner's filter, which leads to its driver: the native layer's hook
// in the native build, the stand-in ksproxy.ax in the Windows build (device_handle_native.cpp,
// device_handle_win32.cpp; CMake picks one).
#pragma once

#include <platform/platform.h>

namespace tuner {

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

}  // namespace tuner
