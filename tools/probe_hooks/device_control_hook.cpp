/*
 * Forwards the plug-in's device-control calls and reports them to a recorder when one is attached.
 * Two process-wide values steer a call: the target, set when the import is patched, and the gate,
 * open while a DeviceControlRecording lives. The input is captured before the forwarded call and
 * the output is read after it, so a request holds both sides.
 */
#include "tools/probe_hooks/device_control_hook.h"

#include <atomic>

#include "tools/probe_capture/recorder.h"
#include "tools/probe_capture/recorder_gate.h"

namespace probe_hooks {
namespace {

using probe_capture::Recorder;
using probe_capture::RecorderGate;
using probe_capture::Snapshot;

// Process-wide, as the import is: one plug-in is patched at a time.
std::atomic<DeviceControlFn> g_target{nullptr};
RecorderGate g_gate;

}  // namespace

HRESULT WINAPI RecordingDeviceControl(HANDLE handle, ULONG ioControl, PVOID input, ULONG inputLength, PVOID output,
                                      ULONG outputLength, PULONG bytesReturned) {
  const DeviceControlFn target = g_target.load();
  if (target == nullptr) return E_NOTIMPL;  // not reached: the import is patched only with a target
  // Held until the return, so the recorder cannot be detached between BeforeRequest and
  // DeviceControl.
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() == nullptr) return target(handle, ioControl, input, inputLength, output, outputLength, bytesReturned);

  const double calledMs = lease.get()->BeforeRequest();
  const Snapshot sent(input, inputLength);
  const HRESULT result = target(handle, ioControl, input, inputLength, output, outputLength, bytesReturned);
  tools::DriverRequest request = tools::DeviceControlRequest(ioControl, sent.data(), inputLength, output, outputLength);
  // A null pointer is recorded as 0 bytes.
  request.bytesReturned = bytesReturned != nullptr ? *bytesReturned : 0;
  request.result = result;
  lease.get()->DeviceControl(request, calledMs);
  return result;
}

void SetDeviceControlTarget(DeviceControlFn target) { g_target.store(target); }

DeviceControlRecording::DeviceControlRecording(Recorder* recorder) { g_gate.Open(recorder); }

DeviceControlRecording::~DeviceControlRecording() { g_gate.Close(); }

}  // namespace probe_hooks
