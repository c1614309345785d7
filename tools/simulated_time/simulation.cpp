// Simulated time for one run of the simulator.
#include "simulation.h"

#include <cmath>

#include "kernel_patch.h"

namespace sim {

simtime::SchedulePolicy& DefaultPolicy() {
  static simtime::RunUntilBlockedPolicy policy;
  return policy;
}

Simulation::Simulation(simtime::SchedulePolicy& policy, simtime::Scheduler::HangHandler onHang)
    : scheduler_(policy, std::move(onHang)) {}

Simulation::~Simulation() {
  // The plug-in's own functions come back before the kernel they led to goes.
  patch_.reset();
  kernel_.reset();
}

bool Simulation::Start(std::string& error) {
  scheduler_.Adopt("host");
  platform::KernelFunctions own{};
  patch_ = PatchKernel(simtime::SimKernel::Functions(), own, error);
  if (!patch_) return false;
  kernel_ = std::make_unique<simtime::SimKernel>(scheduler_, own);
  return true;
}

void Simulation::SleepUntilMs(double ms) {
  const auto until = static_cast<simtime::Nanoseconds>(std::llround(ms * simtime::kNanosecondsPerMs));
  const simtime::Nanoseconds now = scheduler_.Now();
  scheduler_.Wait(nullptr, until > now ? until - now : 0, "until its next action");
}

void Simulation::AwaitPluginThreads(double limitMs) {
  const auto limit = static_cast<simtime::Nanoseconds>(std::llround(limitMs * simtime::kNanosecondsPerMs));
  scheduler_.LimitTime(scheduler_.Now() + limit);
  for (const std::shared_ptr<simtime::Waitable>& end : kernel_->threadEnds()) {
    scheduler_.Wait(end, std::nullopt, "at the end of the run");
  }
}

Simulation::Inside::Inside(Simulation* simulation, const std::string& what) : simulation_(simulation) {
  if (simulation_ == nullptr) return;
  before_ = simulation_->scheduler_.SetActivity(what);
  // Nested: destruction from inside OnCommand.
  if (!before_.empty()) simulation_->scheduler_.SetActivity(what + " " + before_);
}

Simulation::Inside::~Inside() {
  if (simulation_ != nullptr) simulation_->scheduler_.SetActivity(before_);
}

}  // namespace sim
