// Reference counting for COM objects that whoever made them owns and checks: the fakes of the tests,
// and the simulator's tuner, whose filter and pins are the fakes' and whose property sets are its
// own. An object starts with its owner's one reference and counts every AddRef and Release the
// plug-in makes, so the owner can see that the count is back where it began. A Release below the
// owner's own reference is recorded, not obeyed.
#pragma once

#include <platform/platform.h>

#include <atomic>

namespace fakes {

inline constexpr ULONG kTestReference = 1;

class RefCounted {
 public:
  ULONG refs() const { return refs_.load(); }
  bool overReleased() const { return overReleased_.load(); }
  // Back at the test's reference, and never released below it.
  bool atStart() const { return refs() == kTestReference && !overReleased(); }

 protected:
  ULONG AddRefImpl() { return refs_.fetch_add(1) + 1; }
  ULONG ReleaseImpl() {
    ULONG current = refs_.load();
    while (true) {
      if (current <= kTestReference) {
        overReleased_.store(true);
        return current;
      }
      if (refs_.compare_exchange_weak(current, current - 1)) return current - 1;
    }
  }

 private:
  std::atomic<ULONG> refs_{kTestReference};
  std::atomic<bool> overReleased_{false};
};

}  // namespace fakes
