// The simulator's clock for the native unit tests whose waits are only there to let the plug-in's
// own clock run (the remote worker's 100 ms polls): while a SimulatedClock lives, the platform layer
// runs on simulated time, the test's thread and the plug-in's threads taking turns, so a test of ten
// polls takes no second. The test's thread must do all its waiting through RunUntil and call into
// the plug-in itself (no helper thread: a thread outside the simulation would not take turns). A
// hang is reported in one sentence and ends the program, as a bounded wait in real time would.
#pragma once

#include <platform/native_hooks.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"

namespace fakes {

class SimulatedClock {
 public:
  SimulatedClock() : scheduler_(policy_, &ReportHang) {
    scheduler_.Adopt("test");
    kernel_ = std::make_unique<simtime::SimKernel>(scheduler_, native::OwnKernelFunctions());
    native::SetKernelFunctions(&simtime::SimKernel::Functions());
  }
  SimulatedClock(const SimulatedClock&) = delete;
  SimulatedClock& operator=(const SimulatedClock&) = delete;
  // Every thread of the plug-in must have ended: destruction waits for its worker.
  ~SimulatedClock() { native::SetKernelFunctions(nullptr); }

  // Lets simulated time run, in steps, until `done()` holds; false if `limit` passed first.
  template <class Predicate>
  bool RunUntil(Predicate done, std::chrono::milliseconds limit) {
    const double until = scheduler_.NowMs() + static_cast<double>(limit.count());
    while (!done()) {
      if (scheduler_.NowMs() >= until) return false;
      simtime::SimKernel::Functions().Sleep(kStepMs);
    }
    return true;
  }
  double NowMs() const { return scheduler_.NowMs(); }

 private:
  static constexpr DWORD kStepMs = 10;

  static void ReportHang(const std::string& sentence) {
    std::fprintf(stderr, "%s\n", sentence.c_str());
    std::fflush(stderr);
    std::_Exit(EXIT_FAILURE);
  }

  simtime::RunUntilBlockedPolicy policy_;
  simtime::Scheduler scheduler_;
  std::unique_ptr<simtime::SimKernel> kernel_;
};

}  // namespace fakes
