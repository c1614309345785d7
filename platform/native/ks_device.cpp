// KsSynchronousDeviceControl of the Linux platform layer: the request goes to the device object that
// was opened for the handle, as the kernel would hand it to the driver behind a file object.
#include <platform/native_hooks.h>

#include <atomic>

#include "kernel_objects.h"

namespace native {
namespace {

std::atomic<int> g_deviceControlCalls{0};

class DeviceObject final : public KernelObject {
 public:
  explicit DeviceObject(KsDevice* device) : KernelObject(/*manualReset=*/true, /*signalled=*/false), device_(device) {}
  KsDevice* device() const { return device_; }

 private:
  KsDevice* device_;
};

}  // namespace

HANDLE OpenKsDevice(KsDevice* device) {
  if (device == nullptr) return nullptr;
  return Publish(new DeviceObject(device));
}

int KsDeviceControlCallCount() { return g_deviceControlCalls.load(); }

}  // namespace native

HRESULT KsSynchronousDeviceControl(HANDLE handle, ULONG ioControl, PVOID inBuffer, ULONG inLength, PVOID outBuffer,
                                   ULONG outLength, PULONG bytesReturned) {
  native::g_deviceControlCalls.fetch_add(1);
  native::KernelObject* object = native::Acquire(handle);
  if (object == nullptr) return E_HANDLE;
  auto* device = dynamic_cast<native::DeviceObject*>(object);
  HRESULT hr = device == nullptr ? E_HANDLE
                                 : device->device()->DeviceControl(ioControl, inBuffer, inLength, outBuffer, outLength,
                                                                   bytesReturned);
  object->Release();
  return hr;
}
