// Kernel objects of the Linux platform layer: events, threads and device handles behind HANDLE values,
// with the platform's wait semantics. Every handle is checked against the table of open objects, so a
// stale or foreign handle fails the call instead of touching freed memory.
#include "kernel_objects.h"

#include <platform/native_hooks.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <new>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "threads.h"

namespace native {
namespace {

std::mutex& TableMutex() {
  static std::mutex mutex;
  return mutex;
}

std::unordered_set<KernelObject*>& OpenObjects() {
  static std::unordered_set<KernelObject*> objects;
  return objects;
}

std::atomic<int> g_runningThreads{0};
std::atomic<int> g_failEvents{0};
std::atomic<int> g_failThreads{0};
std::atomic<int> g_failWaits{0};

bool TakeFault(std::atomic<int>& counter) {
  int left = counter.load();
  while (left > 0) {
    if (counter.compare_exchange_weak(left, left - 1)) return true;
  }
  return false;
}

class ThreadObject final : public KernelObject {
 public:
  ThreadObject() : KernelObject(/*manualReset=*/true, /*signalled=*/false) {}
};

// Runs `start` on a new thread that signals `thread` and drops its reference when it ends; false
// when the system refuses the thread. std::thread reports that with an exception (std::system_error,
// or std::bad_alloc for its start-up state), which must not reach the plug-in: it is built without
// exceptions. An injected fault is thrown the same way, so that it takes the same road.
bool StartThread(ThreadObject* thread, DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  try {
    if (TakeFault(g_failThreads)) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again), "injected fault");
    }
    std::thread([thread, id, start, parameter] {
      RunThreadBody(id, start, parameter);
      g_runningThreads.fetch_sub(1);
      thread->Signal();
      thread->Release();
    }).detach();
    return true;
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
}

struct SleepHookSlot {
  SleepHook hook = nullptr;
  void* context = nullptr;
};

std::mutex& SleepHookMutex() {
  static std::mutex mutex;
  return mutex;
}

SleepHookSlot& SleepHookInUse() {
  static SleepHookSlot slot;
  return slot;
}

}  // namespace

KernelObject::KernelObject(bool manualReset, bool signalled) : manualReset_(manualReset), signalled_(signalled) {}
KernelObject::~KernelObject() = default;

void KernelObject::AddRef() { refs_.fetch_add(1); }

void KernelObject::Release() {
  if (refs_.fetch_sub(1) == 1) delete this;
}

void KernelObject::Signal() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    signalled_ = true;
  }
  if (manualReset_) {
    cv_.notify_all();
  } else {
    cv_.notify_one();
  }
}

void KernelObject::Reset() {
  std::lock_guard<std::mutex> lock(mutex_);
  signalled_ = false;
}

DWORD KernelObject::Wait(DWORD milliseconds) {
  std::unique_lock<std::mutex> lock(mutex_);
  auto ready = [this] { return signalled_; };
  if (milliseconds == INFINITE) {
    cv_.wait(lock, ready);
  } else if (!cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), ready)) {
    return WAIT_TIMEOUT;
  }
  if (!manualReset_) signalled_ = false;
  return WAIT_OBJECT_0;
}

HANDLE Publish(KernelObject* object) {
  std::lock_guard<std::mutex> lock(TableMutex());
  OpenObjects().insert(object);
  return object;
}

KernelObject* Acquire(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  auto* object = static_cast<KernelObject*>(handle);
  if (OpenObjects().count(object) == 0) return nullptr;
  object->AddRef();
  return object;
}

bool IsHandleOpen(HANDLE handle) {
  std::lock_guard<std::mutex> lock(TableMutex());
  return OpenObjects().count(static_cast<KernelObject*>(handle)) != 0;
}

int OpenHandleCount() {
  std::lock_guard<std::mutex> lock(TableMutex());
  return static_cast<int>(OpenObjects().size());
}

int RunningThreadCount() { return g_runningThreads.load(); }

void FailNextEventCreations(int count) { g_failEvents.store(count); }
void FailNextThreadCreations(int count) { g_failThreads.store(count); }
void FailNextWaits(int count) { g_failWaits.store(count); }

void SetSleepHook(SleepHook hook, void* context) {
  std::lock_guard<std::mutex> lock(SleepHookMutex());
  SleepHookInUse() = SleepHookSlot{hook, context};
}

}  // namespace native

// This layer's own functions; the plug-in reaches them through kernel_functions.cpp unless a
// replacement is installed.
namespace native {
namespace own {

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  // Named events are not part of this layer.
  if (name != nullptr || TakeFault(g_failEvents)) return nullptr;
  return native::Publish(new KernelObject(manualReset != FALSE, initialState != FALSE));
}

BOOL SetEvent(HANDLE event) {
  KernelObject* object = Acquire(event);
  if (object == nullptr) return FALSE;
  object->Signal();
  object->Release();
  return TRUE;
}

BOOL ResetEvent(HANDLE event) {
  KernelObject* object = Acquire(event);
  if (object == nullptr) return FALSE;
  object->Reset();
  object->Release();
  return TRUE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (native::TakeFault(native::g_failWaits)) return WAIT_FAILED;
  KernelObject* object = Acquire(handle);
  if (object == nullptr) return WAIT_FAILED;
  DWORD result = object->Wait(milliseconds);
  object->Release();
  return result;
}

HANDLE CreateThread(LPSECURITY_ATTRIBUTES /*attributes*/, SIZE_T /*stackSize*/, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD /*creationFlags*/, LPDWORD threadId) {
  if (start == nullptr) return nullptr;
  auto* thread = new (std::nothrow) native::ThreadObject();
  if (thread == nullptr) return nullptr;
  thread->AddRef();  // the running thread's own reference, dropped when it ends
  native::g_runningThreads.fetch_add(1);
  const DWORD id = native::NextThreadId();
  // Written before the thread can run, as the platform does.
  if (threadId != nullptr) *threadId = id;
  if (!native::StartThread(thread, id, start, parameter)) {
    // As the platform does: null, and nothing left behind. The handle was never published.
    native::g_runningThreads.fetch_sub(1);
    thread->Release();  // the thread's that never ran
    thread->Release();  // the handle's
    if (threadId != nullptr) *threadId = 0;
    return nullptr;
  }
  return native::Publish(thread);
}

BOOL CloseHandle(HANDLE handle) {
  KernelObject* object = nullptr;
  {
    std::lock_guard<std::mutex> lock(native::TableMutex());
    object = static_cast<KernelObject*>(handle);
    if (native::OpenObjects().erase(object) == 0) return FALSE;
  }
  object->OnClose();
  object->Release();
  return TRUE;
}

void Sleep(DWORD milliseconds) {
  native::SleepHookSlot hook;
  {
    std::lock_guard<std::mutex> lock(native::SleepHookMutex());
    hook = native::SleepHookInUse();
  }
  if (hook.hook != nullptr) milliseconds = hook.hook(hook.context, milliseconds);
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

BOOL QueryPerformanceCounter(LARGE_INTEGER* count) {
  if (count == nullptr) return FALSE;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  count->QuadPart = static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
  return TRUE;
}

BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = 1000000000;
  return TRUE;
}

}  // namespace own
}  // namespace native
