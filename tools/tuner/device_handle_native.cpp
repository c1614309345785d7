// The native build: a device handle is the native layer's hook, on which KsSynchronousDeviceControl
// calls the driver.
#include <platform/native_hooks.h>

#include "tools/tuner/device_handle.h"

namespace tuner {

struct DeviceHandle::Device final : native::KsDevice {
  Device(DeviceFn function, void* functionContext) : fn(function), context(functionContext) {}
  HRESULT DeviceControl(ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                        ULONG* bytesReturned) override {
    return fn(context, ioControl, in, inLength, out, outLength, bytesReturned);
  }
  DeviceFn fn;
  void* context;
};

DeviceHandle::DeviceHandle(DeviceFn fn, void* context)
    : device_(new Device(fn, context)), handle_(native::OpenKsDevice(device_)) {}

DeviceHandle::~DeviceHandle() {
  CloseHandle(handle_);
  delete device_;
}

}  // namespace tuner
