#include "tools/probe_hooks/wait_hooks.h"

#include <optional>

#include <atomic>

#include <platform/kernel_functions.h>

#include "tools/probe_capture/recorder.h"
#include "tools/probe_capture/recorder_gate.h"

namespace probe_hooks {
namespace {

using probe_capture::Recorder;
using probe_capture::RecorderGate;

constexpr const char* kKernelModule = "KERNEL32.dll";

// The platform's kernel functions the recording stands in for: those that make and close the
// plug-in's objects, and its waits, the makers first, since a wait must never find a handle made
// before its maker was recorded. Each is named as in the one list of them (platform::KernelFunctions),
// whose types the compiler holds them to.
#define BDAEXT_RECORDED_KERNEL_FUNCTIONS(X) \
  X(CreateEventW) X(CreateThread) X(CloseHandle) X(WaitForSingleObject) X(Sleep)

// Process-wide, as the imports are: one plug-in is patched at a time. What each import held before.
struct Targets {
#define BDAEXT_TARGET(name) std::atomic<decltype(platform::KernelFunctions::name)> name{nullptr};
  BDAEXT_RECORDED_KERNEL_FUNCTIONS(BDAEXT_TARGET)
#undef BDAEXT_TARGET
};
Targets g_targets;
RecorderGate g_gate;

HANDLE WINAPI RecordingCreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                    LPCWSTR name) {
  const HANDLE event = g_targets.CreateEventW.load()(attributes, manualReset, initialState, name);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr && event != nullptr) lease.get()->ObjectMade(tools::WaitRequest::Object::Event, event);
  return event;
}

HANDLE WINAPI RecordingCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
  // Named before the thread can run and wait: the plug-in's own thread never waits on itself, and
  // the host's thread waits on it only after this has returned.
  RecorderGate::Lease lease = g_gate.Enter();
  const HANDLE thread = g_targets.CreateThread.load()(attributes, stackSize, start, parameter, flags, threadId);
  if (lease.get() != nullptr && thread != nullptr) lease.get()->ObjectMade(tools::WaitRequest::Object::Thread, thread);
  return thread;
}

BOOL WINAPI RecordingCloseHandle(HANDLE handle) {
  {
    // Forgotten first: once closed, the same value may name another object.
    RecorderGate::Lease lease = g_gate.Enter();
    if (lease.get() != nullptr) lease.get()->ObjectClosed(handle);
  }
  return g_targets.CloseHandle.load()(handle);
}

DWORD WINAPI RecordingWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const DWORD result = g_targets.WaitForSingleObject.load()(handle, milliseconds);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr) lease.get()->Waited(handle, milliseconds, result);
  return result;
}

void WINAPI RecordingSleep(DWORD milliseconds) {
  g_targets.Sleep.load()(milliseconds);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr) lease.get()->Slept(milliseconds);
}

// The import of `name` pointed at `replacement`, or why not.
template <class Fn>
std::optional<tools::ToolError> Patch(HMODULE module, const char* name, Fn replacement, std::atomic<Fn>& target,
                                      std::vector<std::unique_ptr<plugin_loader::ImportPatch>>& patches) {
  tools::Result<std::unique_ptr<plugin_loader::ImportPatch>> patch =
      plugin_loader::ImportPatch::Apply(module, kKernelModule, name, reinterpret_cast<void*>(replacement));
  if (!patch) return patch.error();
  target.store(reinterpret_cast<Fn>((*patch)->original()));
  patches.push_back(std::move(*patch));
  return std::nullopt;
}

}  // namespace

tools::Result<std::unique_ptr<WaitPatches>> WaitPatches::Apply(HMODULE module) {
  std::unique_ptr<WaitPatches> made(new WaitPatches());
  std::optional<tools::ToolError> failed;
#define BDAEXT_RECORD(name) \
  if (!failed) failed = Patch(module, #name, &Recording##name, g_targets.name, made->patches_);
  BDAEXT_RECORDED_KERNEL_FUNCTIONS(BDAEXT_RECORD)
#undef BDAEXT_RECORD
  if (failed) return *failed;  // the patches made so far are undone with `made`
  return made;
}

// The targets stay: a thread of the plug-in that is still inside one of the functions returns
// through them. The imports point at the platform's functions again from here on.
WaitPatches::~WaitPatches() { patches_.clear(); }

WaitRecording::WaitRecording(Recorder* recorder) { g_gate.Open(recorder); }

WaitRecording::~WaitRecording() { g_gate.Close(); }

}  // namespace probe_hooks
