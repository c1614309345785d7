// UniqueHandle: an owned kernel handle (event, thread), closed once. Null is empty; a handle the
// plug-in only borrows (the filter's device handle) is never put in one.
#pragma once

#include <platform/platform.h>

namespace platform {

class UniqueHandle {
 public:
  UniqueHandle() = default;
  explicit UniqueHandle(HANDLE handle) : handle_(handle) {}
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;
  ~UniqueHandle() { Close(); }

  HANDLE get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

  void Reset(HANDLE handle) {
    Close();
    handle_ = handle;
  }
  void Close() {
    HANDLE old = handle_;
    handle_ = nullptr;
    if (old != nullptr) CloseHandle(old);
  }

 private:
  HANDLE handle_ = nullptr;
};

}  // namespace platform
