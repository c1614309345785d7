// The fake driver behind a kernel handle of the stand-in ksproxy.ax: opens the handle on creation and
// closes it on destruction. The handle is a real one, so a test can check that the plug-in left it open.
#pragma once

#include <platform/platform.h>

#include "../fake_filter_driver.h"
#include "standin_ksproxy.h"

namespace fakes {

class DeviceHandle {
 public:
  explicit DeviceHandle(FakeFilterDriver* driver) : driver_(driver), handle_(StandInKsOpenDevice(&Dispatch, this)) {}
  DeviceHandle(const DeviceHandle&) = delete;
  DeviceHandle& operator=(const DeviceHandle&) = delete;
  ~DeviceHandle() { StandInKsCloseDevice(handle_); }

  HANDLE get() const { return handle_; }
  bool isOpen() const {
    DWORD flags = 0;
    return handle_ != nullptr && GetHandleInformation(handle_, &flags) != FALSE;
  }

 private:
  static HRESULT Dispatch(void* context, ULONG ioControl, void* in, ULONG inLength, void* out, ULONG outLength,
                          ULONG* bytesReturned) {
    auto* self = static_cast<DeviceHandle*>(context);
    return self->driver_->Handle(ioControl, in, inLength, out, outLength, bytesReturned);
  }

  FakeFilterDriver* driver_;
  HANDLE handle_;
};

}  // namespace fakes
