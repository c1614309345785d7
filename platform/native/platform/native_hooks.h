// Hooks of the Linux platform layer for tests, tools and benchmarks: kernel-streaming devices
// behind handles, fault injection for object creation, and counts of live kernel objects.
#pragma once

#include <platform/platform.h>

namespace native {

// What a driver sees of one KsSynchronousDeviceControl call on its handle.
class KsDevice {
 public:
  virtual HRESULT DeviceControl(ULONG ioControl, void* inBuffer, ULONG inLength, void* outBuffer, ULONG outLength,
                                ULONG* bytesReturned) = 0;

 protected:
  KsDevice() = default;
  KsDevice(const KsDevice&) = default;
  KsDevice& operator=(const KsDevice&) = default;
  ~KsDevice() = default;
};

// Opens a handle through which KsSynchronousDeviceControl reaches `device`. CloseHandle closes it;
// the device must outlive the handle.
HANDLE OpenKsDevice(KsDevice* device);

// True while `handle` names an open kernel object of any kind.
bool IsHandleOpen(HANDLE handle);

// Kernel objects (events, threads, device handles) open now, and threads still running.
int OpenHandleCount();
int RunningThreadCount();

// Makes the next `count` calls of CreateEventW / CreateThread fail (return null).
void FailNextEventCreations(int count);
void FailNextThreadCreations(int count);
// Makes the next `count` calls of WaitForSingleObject fail (return WAIT_FAILED) without waiting.
void FailNextWaits(int count);

}  // namespace native
