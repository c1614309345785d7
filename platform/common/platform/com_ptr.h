// ComPtr: one owned reference to a COM interface. put() releases what is held before it is filled,
// so an out-parameter never overwrites (and leaks) a reference.
#pragma once

#include <platform/platform.h>

namespace platform {

template <class T>
class ComPtr {
 public:
  ComPtr() = default;
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ~ComPtr() { Reset(); }

  T* get() const { return ptr_; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

  // Releases the reference held, if any, and leaves the pointer empty.
  void Reset() {
    T* old = ptr_;
    ptr_ = nullptr;
    if (old != nullptr) old->Release();
  }

  // For an out-parameter that hands over a reference: empties the pointer first.
  T** put() {
    Reset();
    return &ptr_;
  }
  void** put_void() { return reinterpret_cast<void**>(put()); }

  // Empties the pointer without a Release: for a pointer that a failed call left behind, which by
  // COM's rules carries no reference.
  void Forget() { ptr_ = nullptr; }

 private:
  T* ptr_ = nullptr;
};

}  // namespace platform
