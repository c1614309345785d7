// One run's simulated time: the scheduler and clock (tools/simulated_time/) with the default order, the
// platform's thread, event, wait and time functions put in the plug-in's place for the run, and what
// the host needs of them (sleeping until an action's time, naming what it is inside for a hang,
// waiting for the plug-in's threads to end). Without one the run is in real time, as --real-time has it.
#pragma once

#include <memory>
#include <string>

#include "tools/simulated_time/schedule_policy.h"
#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"
#include "tools/tuner/run_clock.h"

namespace sim {

class KernelPatch;

// The tuner's driver and the run's log see it as their RunClock.
class Simulation final : public RunClock {
 public:
  // `onHang` receives the sentence of a hang and must not return. `policy` decides the order.
  Simulation(simtime::SchedulePolicy& policy, simtime::Scheduler::HangHandler onHang);
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;
  ~Simulation();

  // Puts the simulation's functions in the plug-in's place, the calling thread (the host's) holding
  // the turn; false with `error` when the plug-in's imports cannot be replaced.
  bool Start(std::string& error);

  double NowMs() const { return scheduler_.NowMs(); }
  void Point() override { scheduler_.Point(); }
  void SleepUntilMs(double ms);
  simtime::Scheduler::Waits TakeWaits() override { return scheduler_.TakeWaits(); }
  // Only after Start.
  void ObserveWaits(simtime::SimKernel::WaitObserver observer) override { kernel_->ObserveWaits(std::move(observer)); }
  // Waits for every thread the plug-in started to end. Time may pass `limitMs` no further: a thread
  // still waiting then is a run that does not end, reported as a hang.
  void AwaitPluginThreads(double limitMs);

  // What the calling thread is inside of, for the hang's sentence, for the life of the guard.
  class Inside {
   public:
    Inside(Simulation* simulation, const std::string& what);
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
    ~Inside();

   private:
    Simulation* simulation_;
    std::string before_;
  };

 private:
  simtime::Scheduler scheduler_;
  std::unique_ptr<simtime::SimKernel> kernel_;
  std::unique_ptr<KernelPatch> patch_;
};

// The default order of a run: each thread until it blocks.
simtime::SchedulePolicy& DefaultPolicy();

}  // namespace sim
