// Every order of a run's threads with at most K preemptions, explored run by run: the simulation runs
// from scratch each time with the explorer as its policy, and the explorer tells it, point by point,
// which thread goes on.
//
// A preemption is a choice, at a scheduling point where the thread there may go on itself, of another
// thread; where it blocked or ended, any choice is free. The orders form a tree of choices, explored
// depth first without keeping any state of the simulation: each run replays the choices of a prefix
// (checking that every point comes back as it was: nondeterminism is said, never ignored), takes the
// deepest alternative not yet tried, and goes on in the default order, recording at each new point
// the alternatives its remaining budget allows. The budget rises in rounds, 0, 1, ... K preemptions,
// so that the first failing order met is one of the fewest preemptions any failing order needs: the
// failure is then final even when it ends the process (a crash, a hang), and a round past which no
// alternative was cut off by the budget is the last, every order having been tried. The rounds before
// the last cost their runs again: with n points open to a preemption, about K/n as many as the last
// round's (a few milliseconds for each example, where n is small and the rounds are short).
//
// Each step (what the thread chosen at a point does up to the next point, or to the run's end)
// touches resources; two steps that touch a common one are dependent. The state at a point follows
// from the prefix's Mazurkiewicz trace, and a node of the tree whose trace and point's thread match a
// node explored to the end with at least the budget left stands for what was counted under it: the
// run goes on in the default order as a duplicate and is not counted as an order, while the orders
// it stands for are counted as pruned. The figures are exact: M orders run, P pruned as equivalent,
// and M + P the orders with at most K preemptions, whatever the cache held.
//
// The protocol, one run at a time: NextRun() (false: the exploration is over, see state()), the run
// with this explorer as its SchedulePolicy and each step's Touch() calls, RunEnded(passed). Every
// call during a run comes from the simulation's thread that holds the turn: no lock is taken.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/orders/histogram.h"
#include "tools/orders/order_cache.h"
#include "tools/orders/order_text.h"
#include "tools/orders/trace_key.h"
#include "tools/simulated_time/schedule_policy.h"

namespace orders {

inline constexpr std::uint64_t kDefaultMostRuns = 1000000;
// At most about 23 MB (OrderCache::kEntryBytes a node), the table growing to it only as an
// exploration needs.
inline constexpr std::size_t kDefaultCacheEntries = std::size_t{1} << 18;

struct Bound {
  int preemptions = 2;                              // K, 0 to kMostPreemptions
  std::uint64_t mostRuns = kDefaultMostRuns;        // every run counts, a duplicate too: each costs a run
  std::size_t cacheEntries = kDefaultCacheEntries;  // under four: no pruning
  // The test of the pruning's soundness, no user's option: each run's outcome then also holds, from
  // each node on, every point's threads and choice and every step's footprint, which from two
  // equivalent nodes must be the same, point for point, to the run's end.
  bool compareContinuations = false;
};

enum class State {
  Ready,             // between runs: NextRun() next
  Running,           // a run is under way: RunEnded() next
  Complete,          // every order within the bound tried (run or pruned): all passed
  Failed,            // a run failed: its order is one of the fewest preemptions that fail
  AtLimit,           // the runs reached the bound's most before every order was tried
  Nondeterministic,  // a run did not replay its prefix as it was: the sentence says where
};

// The orders of one round, every one of them with at most `preemptions`.
struct Round {
  int preemptions = 0;
  std::uint64_t orders = 0;  // run as new orders
  std::uint64_t pruned = 0;  // stood for by equivalent nodes explored before
  Histogram byPreemptions;   // orders and pruned together, by the preemptions each uses
  bool bounded = false;      // whether the budget cut some alternative off: a larger one has more orders
};

struct Figures {
  Round round;                    // the last round, or the one under way
  std::uint64_t runs = 0;         // every run made, of every round, duplicates included
  std::size_t cacheEntries = 0;   // held now
  std::size_t cacheCapacity = 0;  // at most
  // At the limit: the first point of the path whose alternatives are not all tried (0 when the
  // round had not begun), and how many alternatives on the path are left.
  std::uint64_t frontier = 0;
  std::uint64_t untried = 0;
};

struct RunSummary {
  bool passed = true;
  bool duplicate = false;  // it stood for orders counted before: a failure here shows a missed dependence
  int preemptions = 0;
  // A duplicate whose outcome (as given to RunEnded) is not the one the run that went on in the
  // default order from its equivalent node ended with: a dependence the footprints missed.
  bool differs = false;
};

class Explorer final : public simtime::SchedulePolicy {
 public:
  // Throws ToolError (kExitBadInput) for a budget past kMostPreemptions.
  explicit Explorer(const Bound& bound);

  // Prepares the next run; false when there is none to make (the state says why).
  bool NextRun();
  // The scheduler's question at each point of the run (SchedulePolicy); outside a run, the default
  // order's answer.
  int Pick(const std::vector<int>& runnable, int current) override;
  // What the step in progress touches (the first step belongs to thread 1, which holds the turn as
  // the run begins). The pruning is sound only if every two steps that do not commute touch a common
  // resource: each kernel object a call uses (an event as it is made, set, reset or waited for; a
  // thread's end as it ends and as it is waited for; a handle as it is closed), the numbering of
  // threads and events as one is made, the clock wherever time is read or passes (a wait's timeout,
  // the scheduler's jump to a deadline, and each object whose waiter that jump times out), the
  // driver at each request, the host's state and its callback, and whatever else the run's verdict
  // reads. A thread's end needs no call of its own: its step closes at the next point, or at the
  // run's end, as every step does.
  void Touch(Resource resource) override {
    if (state_ != State::Running) return;
    if (mode_ == Mode::Replay || mode_ == Mode::New) trace_.Touch(resource);
    if (bound_.compareContinuations) step_ = Mix(step_ ^ resource);
  }
  // The run has ended, with the outcome of `passed`. A failure ends the exploration, order() then
  // staying the failing run's. `outcome`, a fingerprint of what the run did, is kept with each node the
  // run went on from in the default order, and a duplicate's compared with its node's (the test of the
  // pruning's soundness gives it; the default, one for every run, compares nothing).
  RunSummary RunEnded(bool passed, std::uint64_t outcome = 0);

  State state() const { return state_; }
  Figures figures() const;
  // The rounds completed, the budget of each one more than the last's.
  const std::vector<Round>& rounds() const { return rounds_; }
  // The order of the run prepared, under way or just ended: known from NextRun() on, since past its
  // prefix a run takes the default order's choices, which the order leaves out.
  Order order() const;
  std::string OrderText() const { return FormatOrder(order()); }
  // Its preemptions, known as early.
  int preemptions() const;
  // What differed, when the state is Nondeterministic.
  const std::string& nondeterminism() const { return nondeterminism_; }

 private:
  enum class Mode { Replay, New, Duplicate, Broken };
  // A point of the tree where more than one thread may go on.
  struct Frame {
    Key key;                  // the trace of the prefix before it
    Histogram below;          // the orders under its choices explored to the end
    std::uint64_t point = 0;  // from 1, every point of the run counted
    std::uint32_t runnableAt = 0;
    std::uint32_t runnableCount = 0;
    std::uint32_t next = 0;  // the next of its runnable threads to consider as an alternative
    int current = 0;
    int fallback = 0;  // the default order's choice
    int chosen = 0;    // by the run under way
    int used = 0;      // preemptions before it
    bool bounded = false;
    std::uint64_t outcome = 0;  // of the run that went on from it in the default order
  };

  static std::uint64_t Mix(std::uint64_t x) {
    x ^= x >> 31;
    x *= 0x7FB5D329728EA185ULL;
    return x ^ (x >> 27);
  }
  void RecordPoint(const std::vector<int>& runnable, int current, int chosen);
  // What the run did from its point `point` (from 1) to its end, as the continuation's records hold it.
  std::uint64_t From(std::uint64_t point, std::uint64_t outcome) const;
  int Cost(const Frame& frame, int thread) const { return frame.current != 0 && thread != frame.current ? 1 : 0; }
  const int* Runnable(const Frame& frame) const { return runnable_.data() + frame.runnableAt; }
  // The index of the frame's next alternative within the budget, or its runnable count.
  std::uint32_t NextAlternative(const Frame& frame) const;
  std::uint64_t Untried(const Frame& frame) const;
  int Replayed(const std::vector<int>& runnable, int current, int fallback);
  int Explored(const std::vector<int>& runnable, int current, int fallback);
  void Break(const std::string& difference);
  // Pops the frames explored to the end; false when the round is over.
  bool Backtrack();
  void Merge(const Histogram& below, bool bounded);
  void BeginRound(int preemptions);
  void StopAtLimit();

  Bound bound_;
  State state_ = State::Ready;
  OrderCache cache_;
  TraceKey trace_;
  std::vector<Frame> frames_;
  std::vector<int> runnable_;  // the frames' runnable threads, one after the other
  std::vector<Round> rounds_;
  Round round_;
  Histogram roundOrders_;  // the orders of the round, as its first frames end
  bool roundBegun_ = false;
  std::uint64_t runs_ = 0;
  std::uint64_t frontier_ = 0;
  std::uint64_t untried_ = 0;
  // The run under way.
  Mode mode_ = Mode::New;
  std::size_t replayed_ = 0;  // frames replayed so far
  std::size_t prefix_ = 0;    // frames to replay
  std::uint64_t point_ = 0;
  int holder_ = 0;  // the thread whose step is in progress
  int used_ = 0;
  Histogram pending_;  // what the run stands for, merged once it passes
  bool pendingBounded_ = false;
  std::uint64_t representative_ = 0;  // a duplicate's node's outcome
  std::uint64_t duplicateAt_ = 0;     // its point
  // With compareContinuations: per point of the run, its threads and choice and the footprint of the
  // step that followed; the footprint of the step in progress; their hashes from each point to the end.
  std::vector<std::uint64_t> points_;
  std::uint64_t step_ = 0;
  std::vector<std::uint64_t> suffix_;
  std::string nondeterminism_;
};

}  // namespace orders
