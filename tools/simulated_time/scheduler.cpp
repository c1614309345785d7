// The turn, the clock and the hang. One lock guards everything; a thread that does not hold the turn
// waits on its own condition variable until the policy names it.
#include "tools/simulated_time/scheduler.h"

#include <algorithm>
#include <cstdio>

#include "tools/simulated_time/footprint.h"

namespace simtime {

// Kept in threads_ after it has finished, because an identifier is its index plus one and waiter
// queues name threads by it. Waits and wakes change only these fields; the thread itself sleeps on
// `turn` in Enter or Switch.
struct Scheduler::Thread {
  int id = 0;
  std::string name;
  enum class State { Runnable, Running, Blocked, Finished } state = State::Runnable;
  std::condition_variable turn;
  std::shared_ptr<Waitable> end;
  // While blocked: what for, until when, in which call.
  std::shared_ptr<Waitable> waitingOn;
  // A moment on the simulated clock, not a duration; none means that only a signal can end the
  // wait.
  std::optional<Nanoseconds> deadline;
  const char* where = "";
  // Written by whoever makes the thread runnable again, Wake or AdvanceTime, and read by the
  // thread itself once Switch gives it the turn back.
  WaitResult woke = WaitResult::Signalled;
  std::string activity;
  Waits waits;
};

namespace {

using footprint::Kind;

// The simulation the calling thread belongs to, and its place in it.
struct Membership {
  const Scheduler* scheduler = nullptr;
  // Untyped because Scheduler::Thread is private and cannot be named here; Self casts it back.
  void* thread = nullptr;
};
thread_local Membership t_member;

}  // namespace

Scheduler::Scheduler(SchedulePolicy& policy, HangHandler onHang) : policy_(policy), onHang_(std::move(onHang)) {}

Scheduler::~Scheduler() {
  // A scheduler built later at the same address would otherwise take this thread's old pointer for
  // one of its own.
  if (t_member.scheduler == this) t_member = Membership{};
}

Scheduler::Thread* Scheduler::Self() const {
  return t_member.scheduler == this ? static_cast<Thread*>(t_member.thread) : nullptr;
}

int Scheduler::Adopt(const std::string& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto thread = std::make_unique<Thread>();
  thread->id = static_cast<int>(threads_.size()) + 1;
  thread->name = name;
  thread->state = Thread::State::Running;
  thread->end = std::make_shared<Waitable>("the " + name + " thread to end", true, false);
  thread->end->endOf = thread->id;
  thread->end->resource = footprint::Of(Kind::Thread, static_cast<std::uint64_t>(thread->id));
  current_ = thread->id;
  // The raw pointer stays good as threads_ grows: the vector moves its unique_ptrs, not the Thread
  // objects they own.
  t_member = Membership{this, thread.get()};
  threads_.push_back(std::move(thread));
  return current_;
}

// The thread starts out Runnable, so the policy may pick it before its real thread has reached
// Enter; the run then stands still until it gets there.
int Scheduler::Add(const std::string& name, std::shared_ptr<Waitable> end) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto thread = std::make_unique<Thread>();
  thread->id = static_cast<int>(threads_.size()) + 1;
  thread->name = name;
  thread->end = std::move(end);
  thread->end->endOf = thread->id;
  thread->end->resource = footprint::Of(Kind::Thread, static_cast<std::uint64_t>(thread->id));
  policy_.Touch(footprint::Of(Kind::ThreadNumbering));
  policy_.Touch(thread->end->resource);
  threads_.push_back(std::move(thread));
  return threads_.back()->id;
}

void Scheduler::Enter(int id) {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* self = threads_[static_cast<std::size_t>(id - 1)].get();
  t_member = Membership{this, self};
  // The condition is tested before sleeping, so a turn given before this thread arrived is not
  // lost.
  self->turn.wait(lock, [&] { return current_ == id; });
  // Its first step comes after the one that started it.
  policy_.Touch(self->end->resource);
}

// Needs no Wake while the caller has kept the turn since Add: no other thread of the simulation
// has run, so none can have begun to wait for this end.
void Scheduler::Abandon(int id) {
  std::lock_guard<std::mutex> lock(mutex_);
  Thread& thread = *threads_[static_cast<std::size_t>(id - 1)];
  thread.state = Thread::State::Finished;
  thread.end->signalled = true;
  policy_.Touch(thread.end->resource);
}

void Scheduler::Finish() {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* self = Self();
  if (self == nullptr) return;
  self->state = Thread::State::Finished;
  self->end->signalled = true;
  policy_.Touch(self->end->resource);
  // Before Switch, so that threads waiting for this end are among the runnable ones; otherwise
  // Switch could find only blocked threads and jump the clock or report a hang.
  Wake(*self->end);
  t_member = Membership{};
  Switch(lock, self);
}

void Scheduler::Point() {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* self = Self();
  if (self == nullptr) return;
  // Makes the caller a candidate too: if the policy names it again, Switch returns without
  // sleeping.
  self->state = Thread::State::Runnable;
  Switch(lock, self);
}

Scheduler::WaitResult Scheduler::Wait(const std::shared_ptr<Waitable>& object, std::optional<Nanoseconds> timeout,
                                      const char* where) {
  std::unique_lock<std::mutex> lock(mutex_);
  Thread* self = Self();
  if (self == nullptr) return WaitResult::TimedOut;
  if (object) policy_.Touch(object->resource);
  // Nothing to block for: a timeout of 0 on an unset event is a poll that returns TimedOut with no
  // time passed on its account.
  if ((object && object->signalled) || (timeout && *timeout <= 0)) {
    const bool signalled = object && object->signalled;
    // An auto-reset signal is taken before the turn is given up, so no other thread can take the
    // same one. The result was saved above, as the object may change during Switch.
    if (signalled && !object->manualReset) object->signalled = false;
    self->state = Thread::State::Runnable;
    Switch(lock, self);
    return signalled ? WaitResult::Signalled : WaitResult::TimedOut;
  }
  self->state = Thread::State::Blocked;
  self->waitingOn = object;
  // Asked at 5 ms for 10 ms, the deadline is 15 ms.
  self->deadline = timeout ? std::optional<Nanoseconds>(now_ + *timeout) : std::nullopt;
  if (timeout) policy_.Touch(footprint::Of(Kind::ClockRead, static_cast<std::uint64_t>(self->id)));
  self->where = where;
  if (object) object->waiters.push_back(self->id);
  Switch(lock, self);
  // The step that goes on from here reads what woke it: the object's change, or the clock's jump.
  if (object) policy_.Touch(object->resource);
  if (self->deadline) policy_.Touch(footprint::Of(Kind::ClockRead, static_cast<std::uint64_t>(self->id)));
  self->waitingOn.reset();
  self->deadline.reset();
  // Counts only a wait that blocked and was ended by a signal; one satisfied at once returned
  // earlier.
  if (self->woke != WaitResult::TimedOut) self->waits.woken = true;
  return self->woke;
}

void Scheduler::Set(const std::shared_ptr<Waitable>& object) {
  std::unique_lock<std::mutex> lock(mutex_);
  object->signalled = true;
  // Done before the membership check, so a thread outside the simulation still makes waiters
  // runnable; they go on at a later switch.
  Wake(*object);
  Thread* self = Self();
  if (self == nullptr) return;
  policy_.Touch(object->resource);
  self->state = Thread::State::Runnable;
  Switch(lock, self);
}

void Scheduler::Reset(const std::shared_ptr<Waitable>& object) {
  std::unique_lock<std::mutex> lock(mutex_);
  object->signalled = false;
  Thread* self = Self();
  if (self == nullptr) return;
  policy_.Touch(object->resource);
  self->state = Thread::State::Runnable;
  Switch(lock, self);
}

// Only makes waiters runnable; Switch decides who runs. With threads 2 and 3 queued, an auto-reset
// event frees 2 and is cleared, leaving 3 waiting, while a manual-reset event frees both and stays
// set. With nobody queued, the signal stays for the next Wait.
void Scheduler::Wake(Waitable& object) {
  while (object.signalled && !object.waiters.empty()) {
    Thread& waiter = *threads_[static_cast<std::size_t>(object.waiters.front() - 1)];
    object.waiters.pop_front();
    waiter.state = Thread::State::Runnable;
    waiter.woke = WaitResult::Signalled;
    if (!object.manualReset) object.signalled = false;
  }
}

// A read touches only the reader's own resource, so two reads share nothing, while a change of the
// clock meets every thread's reads.
void Scheduler::TouchClock() const {
  for (const auto& thread : threads_)
    policy_.Touch(footprint::Of(Kind::ClockRead, static_cast<std::uint64_t>(thread->id)));
}

Nanoseconds Scheduler::Now() const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (const Thread* self = Self()) policy_.Touch(footprint::Of(Kind::ClockRead, static_cast<std::uint64_t>(self->id)));
  return now_;
}

int Scheduler::Current() const {
  const Thread* self = Self();
  return self != nullptr ? self->id : 0;
}

std::string Scheduler::SetActivity(std::string activity) {
  std::lock_guard<std::mutex> lock(mutex_);
  Thread* self = Self();
  if (self == nullptr) return {};
  // After the swap the parameter holds the previous activity, which is what the caller gets back.
  std::swap(self->activity, activity);
  return activity;
}

Scheduler::Waits Scheduler::TakeWaits() {
  std::lock_guard<std::mutex> lock(mutex_);
  Thread* self = Self();
  if (self == nullptr) return {};
  const Waits waits = self->waits;
  self->waits = Waits{};
  return waits;
}

void Scheduler::LimitTime(Nanoseconds limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = limit;
  if (Self() != nullptr) TouchClock();
}

// Finds the earliest deadline, then wakes every thread that has it: with deadlines 15, 20 and 15
// ms the clock goes to 15 and two threads become runnable, in one jump.
Scheduler::Advance Scheduler::AdvanceTime() {
  std::optional<Nanoseconds> earliest;
  for (const auto& thread : threads_) {
    if (thread->state == Thread::State::Blocked && thread->deadline && (!earliest || *thread->deadline < *earliest)) {
      earliest = thread->deadline;
    }
  }
  if (!earliest) return Advance::NoDeadline;
  // A deadline exactly at the limit is still allowed. Past it the clock stays where it was.
  if (limit_ && *earliest > *limit_) return Advance::PastLimit;
  now_ = *earliest;
  TouchClock();
  for (const auto& thread : threads_) {
    if (thread->state != Thread::State::Blocked || thread->deadline != earliest) continue;
    if (thread->waitingOn) {
      policy_.Touch(thread->waitingOn->resource);
      auto& waiters = thread->waitingOn->waiters;
      // Left in the queue, this thread would be handed a later signal it no longer waits for, and
      // an auto-reset event would spend that signal on it.
      waiters.erase(std::remove(waiters.begin(), waiters.end(), thread->id), waiters.end());
    }
    thread->state = Thread::State::Runnable;
    thread->woke = WaitResult::TimedOut;
  }
  return Advance::Done;
}

void Scheduler::Switch(std::unique_lock<std::mutex>& lock, Thread* self) {
  // The list is the scheduler's, kept from one point to the next: a point is the commonest thing a run
  // does, and need not allocate.
  std::vector<int>& runnable = runnable_;
  // Goes round at most twice: a jump that is Done leaves at least one thread runnable.
  for (;;) {
    runnable.clear();
    bool blocked = false;
    for (const auto& thread : threads_) {
      if (thread->state == Thread::State::Runnable) runnable.push_back(thread->id);
      blocked = blocked || thread->state == Thread::State::Blocked;
    }
    if (!runnable.empty()) break;
    // Every thread has ended: nothing is left to run.
    if (!blocked) return;
    const Advance advance = AdvanceTime();
    if (advance != Advance::Done) {
      const std::string sentence = HangSentence(advance);
      // Released first, so that the handler may call functions that take this lock.
      lock.unlock();
      onHang_(sentence);
      std::abort();  // the handler must not return
    }
  }
  const bool selfMayGoOn = self->state == Thread::State::Runnable;
  const int next = policy_.Pick(runnable, selfMayGoOn ? self->id : 0);
  // Set before the notification, because it is what the sleeping threads test; a spurious wake-up
  // finds another identifier and sleeps again.
  current_ = next;
  Thread& chosen = *threads_[static_cast<std::size_t>(next - 1)];
  chosen.state = Thread::State::Running;
  if (&chosen != self) chosen.turn.notify_one();
  if (self->state == Thread::State::Finished) return;
  self->turn.wait(lock, [&] { return current_ == self->id; });
}

// Only reads, with the lock held by Switch. Blocked threads are joined by semicolons, as in "the
// worker thread waits for event 1 in WaitForSingleObject".
std::string Scheduler::HangSentence(Advance why) const {
  auto ms = [](Nanoseconds ns) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.1f", static_cast<double>(ns) / kNanosecondsPerMs);
    return std::string(text);
  };
  // The limit is read only for PastLimit, which AdvanceTime returns only when one is set.
  std::string sentence =
      why == Advance::NoDeadline
          ? "the simulation hangs at " + ms(now_) + " ms, every thread waiting with no time limit:"
          : "the simulation does not end: at " + ms(*limit_) + " ms, the latest it may end, its threads still wait:";
  bool first = true;
  for (const auto& thread : threads_) {
    if (thread->state != Thread::State::Blocked) continue;
    // Stays so for a sleep, which has no object to name.
    std::string what = "time";
    if (thread->waitingOn) {
      what = thread->waitingOn->endOf == thread->id ? "itself to end" : thread->waitingOn->name;
    }
    if (thread->deadline) what += " up to " + ms(*thread->deadline) + " ms";
    sentence +=
        std::string(first ? " " : "; ") + "the " + thread->name + " thread waits for " + what + " " + thread->where;
    if (!thread->activity.empty()) sentence += " " + thread->activity;
    first = false;
  }
  return sentence;
}

}  // namespace simtime
