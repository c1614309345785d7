// The fake driver behind a kernel handle of the Linux platform layer: opens the handle on creation
// and closes it on destruction.
#pragma once

#include <platform/native_hooks.h>

#include "../fake_filter_driver.h"

namespace fakes {

class DeviceHandle : private native::KsDevice {
 public:
  explicit DeviceHandle(FakeFilterDriver* driver) : driver_(driver), handle_(native::OpenKsDevice(this)) {}
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  ~DeviceHandle() { CloseHandle(handle_); }

  HANDLE get() const { return handle_; }
  bool isOpen() const { return native::IsHandleOpen(handle_); }

 private:
  HRESULT DeviceControl(ULONG ioControl, void* inBuffer, ULONG inLength, void* outBuffer, ULONG outLength,
                        ULONG* bytesReturned) override {
    return driver_->Handle(ioControl, inBuffer, inLength, outBuffer, outLength, bytesReturned);
  }

  FakeFilterDriver* driver_;
  HANDLE handle_;
};

}  // namespace fakes
