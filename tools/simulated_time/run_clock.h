// What the tuner's driver and the run's log need of a run in simulated time, which the run's
// Simulation (simulation.h) gives them: each request reaching the driver is a scheduling point, and
// the waits and sleeps the plug-in asks for are seen as they end. A run in real time has none (a null
// pointer).
#pragma once

#include "tools/simulated_time/footprint.h"
#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"

namespace simtime {

// The moment a thread acts at: the run's time, and how the thread spent the time since it last asked
// (read once, then carried with what it did to whoever keeps it).
struct Turn {
  double ms = 0;
  Scheduler::Waits waits;
};

class RunClock {
 public:
  // Lets the other threads of the run have their turn, as a driver call on Windows may: the moment
  // the caller has its turn back, the step it then begins touching `touched` (footprint.h).
  virtual Turn Point(Resource touched) = 0;
  // The moment now, without letting the others have their turn.
  virtual Turn Now() = 0;
  // Tells `observer` each wait and sleep the plug-in asks for, once ended, on the thread that asked
  // (null: nobody).
  virtual void ObserveWaits(SimKernel::WaitObserver observer) = 0;
  // The calling thread's step touches `resource` (footprint.h): the driver at a request, the host's
  // state, the run's record. A clock that orders nothing ignores it.
  virtual void Touch(Resource /*resource*/) {}

 protected:
  ~RunClock() = default;
};

}  // namespace simtime
