// Bounds for the tests' waits on the plug-in. Destruction joins the worker without a time limit, so a
// test runs it on a helper thread and gives it a few seconds. A helper still inside the plug-in when
// the bound has passed cannot be taken back: the test program then ends at once, with a sentence
// saying what never happened, instead of hanging until the test runner's own limit.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace fakes {

inline constexpr std::chrono::seconds kDestructionBound{5};

// Runs `fn`, which does `what`, on a helper thread and waits up to `bound` for it to return. If it
// does not, prints "<what> did not return within <bound>: <why>" and ends the program with a failure.
template <class Fn>
void RunWithin(std::chrono::milliseconds bound, const char* what, const char* why, Fn fn) {
  struct Done {
    std::mutex mutex;
    std::condition_variable signal;
    bool returned = false;
  };
  // Shared with the helper, which may outlive this call by moments once it has signalled.
  auto done = std::make_shared<Done>();
  std::thread helper([done, fn]() mutable {
    fn();
    std::lock_guard<std::mutex> lock(done->mutex);
    done->returned = true;
    done->signal.notify_all();
  });
  std::unique_lock<std::mutex> lock(done->mutex);
  if (!done->signal.wait_for(lock, bound, [&done] { return done->returned; })) {
    std::fprintf(stderr, "%s did not return within %lld ms: %s\n", what, static_cast<long long>(bound.count()), why);
    std::fflush(stderr);
    // The helper is still inside the plug-in: no destructor may run under it.
    std::_Exit(EXIT_FAILURE);
  }
  lock.unlock();
  helper.join();
}

// Waits up to `bound` for `done()` to hold, looking every millisecond. If it never does, prints
// "<what> did not happen within <bound>: <why>" and ends the program with a failure: a thread is then
// stuck inside the plug-in, and nothing may be destroyed under it.
template <class Predicate>
void AwaitWithin(std::chrono::milliseconds bound, const char* what, const char* why, Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) {
      std::fprintf(stderr, "%s did not happen within %lld ms: %s\n", what, static_cast<long long>(bound.count()), why);
      std::fflush(stderr);
      std::_Exit(EXIT_FAILURE);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Runs `destruction`, which destroys an instance in whatever way the test does, within kDestructionBound.
template <class Fn>
void DestructionWithinBound(Fn destruction) {
  RunWithin(kDestructionBound, "the instance's destruction",
            "its worker never ended (the stop event was not signalled, or the worker never saw it)", destruction);
}

// Destroys an instance with `destroy` (the export, however the test reaches it) within kDestructionBound.
template <class DestroyFn, class Instance>
void DestroyWithinBound(DestroyFn destroy, Instance* instance) {
  DestructionWithinBound([destroy, instance] { destroy(instance); });
}

}  // namespace fakes
