// The stand-in ksproxy.ax: a table of open devices, and KsSynchronousDeviceControl dispatching to them.
#include "standin_ksproxy.h"

#include <map>

namespace {

struct Device {
  StandInKsDeviceFn fn;
  void* context;
};

// Devices are opened and closed by the test's thread while the plug-in's worker calls in.
SRWLOCK g_lock = SRWLOCK_INIT;
std::map<HANDLE, Device>& Devices() {
  static std::map<HANDLE, Device> devices;
  return devices;
}

}  // namespace

extern "C" HANDLE StandInKsOpenDevice(StandInKsDeviceFn fn, void* context) {
  if (fn == nullptr) return nullptr;
  HANDLE handle = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (handle == nullptr) return nullptr;
  AcquireSRWLockExclusive(&g_lock);
  Devices()[handle] = Device{fn, context};
  ReleaseSRWLockExclusive(&g_lock);
  return handle;
}

extern "C" BOOL StandInKsCloseDevice(HANDLE device) {
  AcquireSRWLockExclusive(&g_lock);
  const bool known = Devices().erase(device) == 1;
  ReleaseSRWLockExclusive(&g_lock);
  return known && CloseHandle(device);
}

// The real module's signature; the driver's answer is whatever the device function returns.
extern "C" HRESULT WINAPI KsSynchronousDeviceControl(HANDLE handle, ULONG ioControl, PVOID inBuffer, ULONG inLength,
                                                     PVOID outBuffer, ULONG outLength, PULONG bytesReturned) {
  AcquireSRWLockShared(&g_lock);
  const auto found = Devices().find(handle);
  const bool known = found != Devices().end();
  const Device device = known ? found->second : Device{nullptr, nullptr};
  ReleaseSRWLockShared(&g_lock);
  if (!known) return HRESULT_FROM_WIN32(ERROR_INVALID_HANDLE);
  return device.fn(device.context, ioControl, inBuffer, inLength, outBuffer, outLength, bytesReturned);
}
