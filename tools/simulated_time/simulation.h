// One run's simulated time: the scheduler and clock with the run's order of the threads, the
// platform's thread, event, wait and time functions on them (sim_kernel.h) for the plug-in, and what
// the host needs of them (sleeping until an action's time, naming what it is inside for a hang,
// waiting for the plug-in's threads to end). The run puts Functions() in the plug-in's place (the
// plug-in loader's kernel patch) before it makes the simulation, and takes them back before the
// simulation ends.
// Without one the run is in real time, as --real-time has it.
#pragma once

#include <platform/kernel_functions.h>

#include <memory>
#include <optional>
#include <string>

#include "tools/simulated_time/run_clock.h"
#include "tools/simulated_time/schedule_policy.h"
#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"

namespace simtime {

// The tuner's driver and the run's log see it as their RunClock; the trace reads its NowMs.
class Simulation final : public RunClock {
 public:
  // The calling thread (the host's) joins, holding the turn, and the plug-in's calls of Functions()
  // go to this simulation from now on; `own` are the platform's functions they stand in for.
  // `onHang` receives the sentence of a hang and must not return. `policy` decides the order.
  Simulation(SchedulePolicy& policy, Scheduler::HangHandler onHang, const platform::KernelFunctions& own);
  Simulation(const Simulation&) = delete;
  Simulation& operator=(const Simulation&) = delete;
  ~Simulation();

  // The functions to put in the plug-in's place.
  static const platform::KernelFunctions& Functions() { return SimKernel::Functions(); }

  double NowMs() const { return scheduler_.NowMs(); }
  Turn Point(Resource touched) override {
    scheduler_.Point();
    scheduler_.Touch(touched);
    return Now();
  }
  Turn Now() override { return {scheduler_.NowMs(), scheduler_.TakeWaits()}; }
  void SleepUntilMs(double ms);
  void ObserveWaits(SimKernel::WaitObserver observer) override { kernel_->ObserveWaits(std::move(observer)); }
  void Touch(Resource resource) override { scheduler_.Touch(resource); }
  // Waits for every thread the plug-in started to end. Time may pass `limitMs` no further: a thread
  // still waiting then is a run that does not end, reported as a hang.
  void AwaitPluginThreads(double limitMs);

  // What the calling thread is inside of, for the hang's sentence, for the life of the guard; the
  // steps it is made and ended in touch `touched` when given (footprint.h): the state the caller
  // keeps around the call.
  class Inside {
   public:
    Inside(Simulation* simulation, const std::string& what, std::optional<Resource> touched = std::nullopt);
    Inside(const Inside&) = delete;
    Inside& operator=(const Inside&) = delete;
    ~Inside();

   private:
    Simulation* simulation_;
    std::string before_;
    std::optional<Resource> touched_;
  };

 private:
  Scheduler scheduler_;
  std::unique_ptr<SimKernel> kernel_;
};

// The default order of a run: each thread until it blocks.
SchedulePolicy& DefaultPolicy();

}  // namespace simtime
