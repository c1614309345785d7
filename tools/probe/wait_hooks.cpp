#include "wait_hooks.h"

#include <atomic>

#include "recorder.h"
#include "recorder_gate.h"

namespace probe {
namespace {

constexpr const char* kKernelModule = "KERNEL32.dll";

using CreateEventFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, BOOL, BOOL, LPCWSTR);
using CreateThreadFn = HANDLE(WINAPI*)(LPSECURITY_ATTRIBUTES, SIZE_T, LPTHREAD_START_ROUTINE, LPVOID, DWORD, LPDWORD);
using CloseHandleFn = BOOL(WINAPI*)(HANDLE);
using WaitFn = DWORD(WINAPI*)(HANDLE, DWORD);
using SleepFn = void(WINAPI*)(DWORD);

// Process-wide, as the imports are: one plug-in is patched at a time.
struct Targets {
  std::atomic<CreateEventFn> createEvent{nullptr};
  std::atomic<CreateThreadFn> createThread{nullptr};
  std::atomic<CloseHandleFn> closeHandle{nullptr};
  std::atomic<WaitFn> wait{nullptr};
  std::atomic<SleepFn> sleep{nullptr};
};
Targets g_targets;
RecorderGate g_gate;

HANDLE WINAPI RecordingCreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState,
                                    LPCWSTR name) {
  const HANDLE event = g_targets.createEvent.load()(attributes, manualReset, initialState, name);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr && event != nullptr) lease.get()->ObjectMade(tools::WaitRequest::Object::Event, event);
  return event;
}

HANDLE WINAPI RecordingCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                                    LPVOID parameter, DWORD flags, LPDWORD threadId) {
  // Named before the thread can run and wait: the plug-in's own thread never waits on itself, and
  // the host's thread waits on it only after this has returned.
  RecorderGate::Lease lease = g_gate.Enter();
  const HANDLE thread = g_targets.createThread.load()(attributes, stackSize, start, parameter, flags, threadId);
  if (lease.get() != nullptr && thread != nullptr) lease.get()->ObjectMade(tools::WaitRequest::Object::Thread, thread);
  return thread;
}

BOOL WINAPI RecordingCloseHandle(HANDLE handle) {
  {
    // Forgotten first: once closed, the same value may name another object.
    RecorderGate::Lease lease = g_gate.Enter();
    if (lease.get() != nullptr) lease.get()->ObjectClosed(handle);
  }
  return g_targets.closeHandle.load()(handle);
}

DWORD WINAPI RecordingWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const DWORD result = g_targets.wait.load()(handle, milliseconds);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr) lease.get()->Waited(handle, milliseconds, result);
  return result;
}

void WINAPI RecordingSleep(DWORD milliseconds) {
  g_targets.sleep.load()(milliseconds);
  RecorderGate::Lease lease = g_gate.Enter();
  if (lease.get() != nullptr) lease.get()->Slept(milliseconds);
}

template <class Fn>
bool Patch(HMODULE module, const char* name, Fn replacement, std::atomic<Fn>& target,
           std::vector<std::unique_ptr<tools::ImportPatch>>& patches, std::string& error) {
  std::unique_ptr<tools::ImportPatch> patch =
      tools::ImportPatch::Apply(module, kKernelModule, name, reinterpret_cast<void*>(replacement), error);
  if (!patch) return false;
  target.store(reinterpret_cast<Fn>(patch->original()));
  patches.push_back(std::move(patch));
  return true;
}

}  // namespace

std::unique_ptr<WaitPatches> WaitPatches::Apply(HMODULE module, std::string& error) {
  std::unique_ptr<WaitPatches> made(new WaitPatches());
  // The objects' makers first: a wait must never find a handle made before its maker was recorded.
  const bool patched =
      Patch(module, "CreateEventW", &RecordingCreateEventW, g_targets.createEvent, made->patches_, error) &&
      Patch(module, "CreateThread", &RecordingCreateThread, g_targets.createThread, made->patches_, error) &&
      Patch(module, "CloseHandle", &RecordingCloseHandle, g_targets.closeHandle, made->patches_, error) &&
      Patch(module, "WaitForSingleObject", &RecordingWaitForSingleObject, g_targets.wait, made->patches_, error) &&
      Patch(module, "Sleep", &RecordingSleep, g_targets.sleep, made->patches_, error);
  if (!patched) return nullptr;  // the patches made so far are undone with `made`
  return made;
}

// The targets stay: a thread of the plug-in that is still inside one of the functions returns
// through them. The imports point at the platform's functions again from here on.
WaitPatches::~WaitPatches() { patches_.clear(); }

WaitRecording::WaitRecording(Recorder* recorder) { g_gate.Open(recorder); }

WaitRecording::~WaitRecording() { g_gate.Close(); }

}  // namespace probe
