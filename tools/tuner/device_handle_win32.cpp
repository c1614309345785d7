// The Windows build: a device handle comes from the stand-in ksproxy.ax, which the DLL's
// KsSynchronousDeviceControl then reaches.
#include "standin_ksproxy.h"
#include "tools/tuner/device_handle.h"

namespace tuner {

struct DeviceHandle::Device {};

DeviceHandle::DeviceHandle(DeviceFn fn, void* context) : handle_(StandInKsOpenDevice(fn, context)) {}

DeviceHandle::~DeviceHandle() {
  if (handle_ != nullptr) StandInKsCloseDevice(handle_);
}

}  // namespace tuner
