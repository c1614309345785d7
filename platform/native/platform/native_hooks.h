// Hooks of the Linux platform layer for tests, tools and benchmarks: kernel-streaming devices
// behind handles, fault injection for object creation, counts of live kernel objects and of device
// calls, a look into Sleep, and the thread, event, wait and time functions replaced as a whole.
#pragma once

#include <platform/kernel_functions.h>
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

// References to the plug-in's module taken with GetModuleHandleExW and not yet given back.
int ModuleReferenceCount();

// Makes the next `count` calls of CreateEventW / CreateThread fail (return null). A thread creation
// fails where the system would refuse the thread, so the same clean-up runs as for a real refusal.
void FailNextEventCreations(int count);
void FailNextThreadCreations(int count);
// Makes the next `count` calls of WaitForSingleObject fail (return WAIT_FAILED) without waiting.
void FailNextWaits(int count);

// Calls of KsSynchronousDeviceControl so far, on any handle: one on a handle that names no device
// fails before any device sees it, and is counted all the same.
int KsDeviceControlCallCount();

// While set, Sleep hands each request to `hook`, which returns how long the call really sleeps.
// Windows' Sleep follows the timer tick and may end early; a hook lets a test make it do so, and see
// every sleep asked for. Null removes the hook. Set and remove it while no other thread sleeps: a
// Sleep in progress may still call the hook it found.
using SleepHook = DWORD (*)(void* context, DWORD milliseconds);
void SetSleepHook(SleepHook hook, void* context);

// While a table is set, the thread, event, wait and time functions of platform::KernelFunctions go
// to it instead of this layer's own: the simulator's way to run the plug-in on its own clock and
// scheduler. A replacement may call on OwnKernelFunctions() (to start a real thread, say); its
// FreeLibraryAndExitThread must end the thread as this layer's does. Null puts this layer's own back.
// Set and remove it while no thread of the plug-in runs.
void SetKernelFunctions(const platform::KernelFunctions* functions);
const platform::KernelFunctions& OwnKernelFunctions();

}  // namespace native
