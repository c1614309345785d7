// The tests' stand-in for the kernel-streaming proxy module (built as ksproxy.ax, loaded with
// WINEDLLOVERRIDES="ksproxy.ax=n"): KsSynchronousDeviceControl on a handle opened here reaches a
// function of the test's own, as a driver's device would. Wine's own module lacks that export.
#pragma once

#include <windows.h>

// The device behind a handle: called for every KsSynchronousDeviceControl on it, with its arguments.
typedef HRESULT (*StandInKsDeviceFn)(void* context, ULONG ioControl, void* in, ULONG inLength, void* out,
                                     ULONG outLength, ULONG* bytesReturned);

// Opens a device: a real kernel handle (an event), so that the caller can check that it is still open.
extern "C" HANDLE StandInKsOpenDevice(StandInKsDeviceFn fn, void* context);
// Forgets the device and closes its handle; FALSE for a handle this module did not open.
extern "C" BOOL StandInKsCloseDevice(HANDLE device);
