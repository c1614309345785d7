// Simulated time for one run of the simulator.
#include "tools/simulated_time/simulation.h"

#include <cmath>

namespace simtime {

SchedulePolicy& DefaultPolicy() {
  // One instance, built at the first call and shared by every caller, so the reference outlives
  // each run.
  static RunUntilBlockedPolicy policy;
  return policy;
}

Simulation::Simulation(SchedulePolicy& policy, Scheduler::HangHandler onHang, const platform::KernelFunctions& own)
    : scheduler_(policy, std::move(onHang)) {
  scheduler_.Adopt("host");
  kernel_ = std::make_unique<SimKernel>(scheduler_, own);
}

// The kernel goes before the scheduler it runs on.
Simulation::~Simulation() { kernel_.reset(); }

void Simulation::SleepUntilMs(double ms) {
  const auto until = static_cast<Nanoseconds>(std::llround(ms * kNanosecondsPerMs));
  const Nanoseconds now = scheduler_.Now();
  // With nothing to wait on, only the timeout ends this; a time already past gives a wait of 0,
  // not a negative one.
  scheduler_.Wait(nullptr, until > now ? until - now : 0, "until its next action");
}

void Simulation::AwaitPluginThreads(double limitMs) {
  const auto limit = static_cast<Nanoseconds>(std::llround(limitMs * kNanosecondsPerMs));
  // `limitMs` counts from now and is set once for all the waits below: called at 200 ms with 50,
  // they share an end at 250 ms.
  scheduler_.LimitTime(scheduler_.Now() + limit);
  for (const std::shared_ptr<Waitable>& end : kernel_->threadEnds()) {
    scheduler_.Wait(end, std::nullopt, "at the end of the run");
  }
}

Simulation::Inside::Inside(Simulation* simulation, const std::string& what, std::optional<Resource> touched)
    : simulation_(simulation), touched_(touched) {
  if (simulation_ == nullptr) return;
  if (touched_) simulation_->scheduler_.Touch(*touched_);
  // The text replaced is kept for the destructor to put back, so nested guards must end innermost
  // first: "A" inside "B" reads "A B", then "B" again.
  before_ = simulation_->scheduler_.SetActivity(what);
  // Nested: destruction from inside OnCommand.
  if (!before_.empty()) simulation_->scheduler_.SetActivity(what + " " + before_);
}

Simulation::Inside::~Inside() {
  if (simulation_ == nullptr) return;
  simulation_->scheduler_.SetActivity(before_);
  if (touched_) simulation_->scheduler_.Touch(*touched_);
}

}  // namespace simtime
