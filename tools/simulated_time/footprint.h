// What a step of a run touches: the resources through which one thread's step can change what
// another's does. A step is what a thread does between two scheduling points; the plug-in's threads
// reach each other only through the simulated kernel's objects, the driver and the host (memory they
// share without the kernel is a data race, ThreadSanitizer's part), so two steps that touch no common
// resource commute. The scheduler, the kernel, the request gate, the host and the run's record tell
// their policy each resource as a step uses it; a policy that explores orders tells dependent steps
// apart by them, any other ignores them.
#pragma once

#include <cstdint>

namespace simtime {

// The same resource gets the same number in every run of one scenario: an event by its number in the
// order the run made it, a thread by its number in the order started.
using Resource = std::uint64_t;

namespace footprint {

enum class Kind : std::uint64_t {
  // An event of the simulation: made, set, reset, waited for, its handle closed.
  Event = 1,
  // A thread's life: its start, its end, each wait for that end, its handle closed.
  Thread,
  // The clock as one thread reads it (a wait's deadline, the performance counter, a trace line's
  // time). Reads of the clock commute; what changes it (the jump to a deadline, the run's time limit)
  // touches every thread's.
  ClockRead,
  // The numbering of events and of threads, which each one made takes its number from.
  EventNumbering,
  ThreadNumbering,
  // The table of the kernel's handles: each handle made or closed, and a handle looked up in vain
  // (its address may be one a later object takes).
  Handles,
  // The plug-in's module, which its worker pins and unpins.
  Module,
  // The tuner's driver: every request, and the count of those after destruction.
  Driver,
  // The host application's state: its instance, the actions planned for commands, the calls in
  // progress on the instance, its destruction.
  Host,
  // The run's log (kept for --check, or for whoever reads what the run did), its events in the order
  // they came; and the waits it holds for a stream (the host's, the plug-in's other threads') until
  // the stream's next event.
  Log,
  LogStream,
};

constexpr Resource Of(Kind kind, std::uint64_t number = 0) {
  return (static_cast<std::uint64_t>(kind) << 48) | (number & 0xFFFFFFFFFFFFULL);
}

}  // namespace footprint
}  // namespace simtime
