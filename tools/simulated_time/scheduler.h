// The simulation's clock and its one-at-a-time running of threads. Every thread of a simulation (the
// host's, and each that the plug-in starts) holds the turn in its turn only, and gives it up at every
// scheduling point: the policy then names who goes on. Time stands still while a thread runs; when
// every thread is blocked it jumps to the earliest deadline. When every thread waits with no
// deadline left, the run hangs: the hang handler gets one sentence naming each thread, what it waits
// for and in which call.
//
// The locking rule: one mutex guards the scheduler's state, and besides it the turn orders the
// threads. A function below marked "the caller holds the turn" is called only by the simulation's
// thread that is running now (it has come out of its Enter or Adopt and not yet called Finish): it gives the turn up
// and takes it back, or it orders things (a new thread's number, the policy's state) that only the turn keeps in one
// order. Code above the scheduler relies on the same rule to keep state of its own without a lock (the kernel's counts,
// a policy's priorities).
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tools/simulated_time/schedule_policy.h"

namespace simtime {

using Nanoseconds = std::int64_t;
inline constexpr Nanoseconds kNanosecondsPerMs = 1000000;

// Something a thread can wait for: an event (manual- or auto-reset), or a thread's end.
struct Waitable {
  Waitable(std::string what, bool manual, bool set) : name(std::move(what)), manualReset(manual), signalled(set) {}
  std::string name;  // "event 1", "the worker thread to end"
  bool manualReset;
  bool signalled;
  int endOf = 0;            // the thread whose end this is, or 0
  Resource resource = 0;    // what a step that uses it touches (footprint.h)
  std::deque<int> waiters;  // in the order they began to wait
};

class Scheduler {
 public:
  // Receives the hang's sentence; it must not return (the simulator reports and exits).
  using HangHandler = std::function<void(const std::string& sentence)>;

  Scheduler(SchedulePolicy& policy, HangHandler onHang);
  Scheduler(const Scheduler&) = delete;
  Scheduler& operator=(const Scheduler&) = delete;
  ~Scheduler();

  // The calling thread joins as the first thread, holding the turn.
  int Adopt(const std::string& name);
  // A new thread joins, runnable from now on; its end is `end`. The caller holds the turn, so that
  // threads are numbered in the order the run starts them.
  int Add(const std::string& name, std::shared_ptr<Waitable> end);
  // On the new thread: waits for its first turn.
  void Enter(int id);
  // The thread that was added never started: it leaves without having run. The caller holds the turn
  // (it is the one that added it).
  void Abandon(int id);
  // The calling thread ends: its end is signalled and the turn passes on. The caller holds the turn.
  void Finish();

  // A scheduling point: the policy may let another thread go on first. The caller holds the turn, and
  // holds it again on return. (A thread outside the simulation returns at once.)
  void Point();
  enum class WaitResult { Signalled, TimedOut };
  // Waits for `object` (null: for time only) up to `timeout` (none: without limit); a scheduling point
  // in any case. `where` says where it waits, for the hang's sentence: "in WaitForSingleObject". The
  // caller holds the turn, and holds it again on return.
  WaitResult Wait(const std::shared_ptr<Waitable>& object, std::optional<Nanoseconds> timeout, const char* where);
  // From now on time may not pass `limit`: a run whose threads would go on waiting past it does not
  // end, and the hang handler says so with what each thread waits for.
  void LimitTime(Nanoseconds limit);
  // Sets or resets an event; setting wakes its waiters (an auto-reset event only its first). A
  // scheduling point: the caller holds the turn, and holds it again on return.
  void Set(const std::shared_ptr<Waitable>& object);
  void Reset(const std::shared_ptr<Waitable>& object);

  // The step in progress touches `resource` (footprint.h), for the policy; a thread outside the
  // simulation touches nothing. The caller holds the turn.
  void Touch(Resource resource) const {
    if (Self() != nullptr) policy_.Touch(resource);
  }

  // A read of the clock: the step in progress touches its thread's reading of it.
  Nanoseconds Now() const;
  double NowMs() const { return static_cast<double>(Now()) / kNanosecondsPerMs; }
  // The calling thread's identifier in the simulation, or 0 for a thread outside it.
  int Current() const;
  // What the calling thread is doing for the hang's sentence ("inside OnCommand"); empty for
  // nothing. Returns what it was doing before.
  std::string SetActivity(std::string activity);

  // How the calling thread spent the time since it last asked: whether another thread woke it.
  struct Waits {
    bool woken = false;
  };
  Waits TakeWaits();

 private:
  struct Thread;
  Thread* Self() const;
  // Gives the turn to the thread the policy picks and waits for it to come back (not once `self` has
  // finished). With `lock` held; the caller holds the turn: `self` is the thread running now.
  void Switch(std::unique_lock<std::mutex>& lock, Thread* self);
  enum class Advance { Done, NoDeadline, PastLimit };
  // With the lock held, by the thread that holds the turn (from Switch, Set and Finish).
  Advance AdvanceTime();
  void Wake(Waitable& object);
  // The clock changes (a jump, the time limit): every thread's reading of it is touched.
  void TouchClock() const;
  std::string HangSentence(Advance why) const;

  SchedulePolicy& policy_;
  HangHandler onHang_;
  mutable std::mutex mutex_;
  std::vector<std::unique_ptr<Thread>> threads_;  // by identifier - 1
  int current_ = 0;
  Nanoseconds now_ = 0;
  std::optional<Nanoseconds> limit_;
  std::vector<int> runnable_;  // at the point being decided, for the policy
};

}  // namespace simtime
