// Internal to the Linux platform layer: the object behind every HANDLE. One reference belongs to the
// open handle (dropped by CloseHandle), one to each caller inside a wait or a device call, and one to
// a running thread, so closing a handle never frees an object still in use.
#pragma once

#include <platform/platform.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace native {

class KernelObject {
 public:
  KernelObject(bool manualReset, bool signalled);
  KernelObject(const KernelObject&) = delete;
  KernelObject& operator=(const KernelObject&) = delete;
  virtual ~KernelObject();

  void AddRef();
  void Release();

  void Signal();
  void Reset();
  DWORD Wait(DWORD milliseconds);

  // Called once when the handle is closed, before the handle's reference is dropped.
  virtual void OnClose() {}

 private:
  std::atomic<int> refs_{1};
  std::mutex mutex_;
  std::condition_variable cv_;
  const bool manualReset_;
  bool signalled_;
};

// Enters `object` in the table of open handles and returns its handle.
HANDLE Publish(KernelObject* object);
// The object behind an open handle with a reference for the caller, or null.
KernelObject* Acquire(HANDLE handle);

}  // namespace native
