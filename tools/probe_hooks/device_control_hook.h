// The recording KsSynchronousDeviceControl: the plug-in's import of the kernel-streaming proxy's
// function is pointed here, and each call goes on to the function the import held, unchanged, and
// then to the recorder attached at the time.
#pragma once

#include <platform/platform.h>

namespace probe_capture {
class Recorder;
}  // namespace probe_capture

namespace probe_hooks {

using DeviceControlFn = HRESULT(WINAPI*)(HANDLE handle, ULONG ioControl, PVOID input, ULONG inputLength, PVOID output,
                                         ULONG outputLength, PULONG bytesReturned);

HRESULT WINAPI RecordingDeviceControl(HANDLE handle, ULONG ioControl, PVOID input, ULONG inputLength, PVOID output,
                                      ULONG outputLength, PULONG bytesReturned);

// The function the recording one passes calls on to (what the import held before it was patched).
void SetDeviceControlTarget(DeviceControlFn target);

// Sends the recording one's calls to `recorder` while it lives; on the way out it waits for calls in
// progress.
class DeviceControlRecording {
 public:
  explicit DeviceControlRecording(probe_capture::Recorder* recorder);
  DeviceControlRecording(const DeviceControlRecording&) = delete;
  DeviceControlRecording& operator=(const DeviceControlRecording&) = delete;
  ~DeviceControlRecording();
};

}  // namespace probe_hooks
