// The simulation's clock and its one-at-a-time running of threads. Every thread of a simulation (the
// host's, and each that the plug-in starts) holds the turn in its turn only, and gives it up at every
// scheduling point: the policy then names who goes on. Time stands still while a thread runs; when
// every thread is blocked it jumps to the earliest deadline. When every thread waits with no
// deadline left, the run hangs: the hang handler gets one sentence naming each thread, what it waits
// for and in which call.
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

#include "tools/clock/schedule_policy.h"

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
  // By the thread holding the turn: a new thread joins, runnable from now on; its end is `end`.
  int Add(const std::string& name, std::shared_ptr<Waitable> end);
  // On the new thread: waits for its first turn.
  void Enter(int id);
  // The thread that was added never started: it leaves without having run.
  void Abandon(int id);
  // The calling thread ends: its end is signalled and the turn passes on.
  void Finish();

  // A scheduling point: the policy may let another thread go on first.
  void Point();
  enum class WaitResult { Signalled, TimedOut };
  // Waits for `object` (null: for time only) up to `timeout` (none: without limit); a scheduling point
  // in any case. `where` says where it waits, for the hang's sentence: "in WaitForSingleObject".
  WaitResult Wait(const std::shared_ptr<Waitable>& object, std::optional<Nanoseconds> timeout, const char* where);
  // From now on time may not pass `limit`: a run whose threads would go on waiting past it does not
  // end, and the hang handler says so with what each thread waits for.
  void LimitTime(Nanoseconds limit);
  // Sets or resets an event; setting wakes its waiters (an auto-reset event only its first). A
  // scheduling point.
  void Set(const std::shared_ptr<Waitable>& object);
  void Reset(const std::shared_ptr<Waitable>& object);

  Nanoseconds Now() const;
  double NowMs() const { return static_cast<double>(Now()) / kNanosecondsPerMs; }
  // The calling thread's identifier in the simulation, or 0 for a thread outside it.
  int Current() const;
  // What the calling thread is doing for the hang's sentence ("inside OnCommand"); empty for
  // nothing. Returns what it was doing before.
  std::string SetActivity(std::string activity);

  // How the calling thread spent the time since it last asked: the waits that ran to their time-out
  // (a thread's start counts as one), and whether another thread woke it.
  struct Waits {
    int timedOut = 0;
    bool woken = false;
  };
  Waits TakeWaits();

 private:
  struct Thread;
  Thread* Self() const;
  void Switch(std::unique_lock<std::mutex>& lock, Thread* self);
  enum class Advance { Done, NoDeadline, PastLimit };
  Advance AdvanceTime();
  void Wake(Waitable& object);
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
