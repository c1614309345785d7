// SleepRecorder: while it lives, sees every Sleep asked of the Linux platform layer, with its time and
// thread, and can make each one end early, as Windows' Sleep does when the wait is shorter than the
// timer tick. A sleep longer than kLongestSleepMs is recorded but not slept, so that a pause gone
// wrong fails its test at once instead of blocking it.
#pragma once

#include <platform/native_hooks.h>

#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace fakes {

inline constexpr DWORD kLongestSleepMs = 2000;

struct SleepCall {
  DWORD asked;  // what the caller asked for
  DWORD slept;  // what the platform then slept
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;  // when the call began
};

class SleepRecorder {
 public:
  enum class Ending {
    AsAsked,
    Early,  // every other sleep, the first included, ends at once; the others last as asked
  };

  explicit SleepRecorder(Ending ending = Ending::AsAsked) : ending_(ending) { native::SetSleepHook(&Hook, this); }
  SleepRecorder(const SleepRecorder&) = delete;
  SleepRecorder& operator=(const SleepRecorder&) = delete;
  ~SleepRecorder() { native::SetSleepHook(nullptr, nullptr); }

  std::vector<SleepCall> calls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  // The calls made on this thread.
  std::vector<SleepCall> callsOnThisThread() const {
    std::vector<SleepCall> mine;
    for (const SleepCall& call : calls()) {
      if (call.thread == std::this_thread::get_id()) mine.push_back(call);
    }
    return mine;
  }

 private:
  static DWORD Hook(void* context, DWORD milliseconds) {
    const auto at = std::chrono::steady_clock::now();
    auto* self = static_cast<SleepRecorder*>(context);
    std::lock_guard<std::mutex> lock(self->mutex_);
    const bool endsAtOnce = self->ending_ == Ending::Early && self->calls_.size() % 2 == 0;
    const DWORD slept = endsAtOnce || milliseconds > kLongestSleepMs ? 0 : milliseconds;
    self->calls_.push_back(SleepCall{milliseconds, slept, std::this_thread::get_id(), at});
    return slept;
  }

  const Ending ending_;
  mutable std::mutex mutex_;
  std::vector<SleepCall> calls_;
};

}  // namespace fakes
