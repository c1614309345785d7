// A small model of threads for the explorer's tests: scripted threads in which every operation is one
// step ending at a scheduling point, as every kernel call of the simulation is, with blocking (a wait
// for an event, a join) and waking. Each step touches what it uses. A run goes under any policy, or
// under the explorer run by run; and every order within a budget is walked by brute force, from
// copies of the model's state, without the explorer's code, with each order's Mazurkiewicz trace as
// a normal form worked out here on its own.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/orders/explorer.h"
#include "tools/simulated_time/schedule_policy.h"

namespace orders_test {

struct Op {
  enum class Kind {
    Touch,       // a resource, used and nothing else
    Accumulate,  // the thread's register becomes ten times itself plus a variable
    Store,       // a variable becomes the register plus `value`
    Unseen,      // the same, told to no one: a dependence the footprints miss
    FailIf,      // the run fails if a variable holds `value`
    Set,         // an event (manual reset), waking its waiters
    Wait,        // for an event: blocks until it is set
    Start,       // another thread: it may go on from now
    Join,        // waits for another thread's end
  };
  Kind kind;
  int object = 0;
  int value = 0;
};

inline Op Touch(int resource) { return {Op::Kind::Touch, resource}; }
inline Op Accumulate(int variable) { return {Op::Kind::Accumulate, variable}; }
inline Op Store(int variable, int value) { return {Op::Kind::Store, variable, value}; }
inline Op Unseen(int variable, int value) { return {Op::Kind::Unseen, variable, value}; }
inline Op FailIf(int variable, int value) { return {Op::Kind::FailIf, variable, value}; }
inline Op Set(int event) { return {Op::Kind::Set, event}; }
inline Op Wait(int event) { return {Op::Kind::Wait, event}; }
inline Op Start(int thread) { return {Op::Kind::Start, thread}; }
inline Op Join(int thread) { return {Op::Kind::Join, thread}; }

// Thread n's operations at [n - 1]: thread 1 holds the turn as the run begins, the others once started
// (in the order of their numbers, as the scheduler numbers them). A thread ends after its last
// operation, or, when that one blocked, on its next turn.
struct Program {
  std::string name;
  std::vector<std::vector<Op>> threads;
};

// A step as the test sees it: its thread and what it touched, each once, in order of value.
struct Step {
  int thread = 0;
  std::vector<std::uint64_t> resources;
  friend bool operator==(const Step& a, const Step& b) { return a.thread == b.thread && a.resources == b.resources; }
  friend bool operator<(const Step& a, const Step& b) {
    return a.thread != b.thread ? a.thread < b.thread : a.resources < b.resources;
  }
};

struct Outcome {
  bool passed = true;
  bool deadlocked = false;
  std::vector<Step> steps;
  std::vector<int> choices;  // the thread chosen at every point
  int preemptions = 0;
  std::vector<int> variables;  // at the end, by number
};

// One run of `program` with `policy` choosing, each touch told to `touch` too.
Outcome RunModel(const Program& program, simtime::SchedulePolicy& policy,
                 const std::function<void(orders::Resource)>& touch = {});

// The explorer's runs until it stops: a failed or deadlocked run fails. `programFor(run)` (from 1)
// gives each run's program, so that a test can make the runs differ; by default every run has
// `program`'s.
struct Exploration {
  orders::State state = orders::State::Ready;
  orders::Figures figures;
  std::vector<orders::Round> rounds;
  std::vector<Outcome> runs;            // every run made, in order
  std::vector<bool> duplicates;         // whether each stood for orders counted before
  std::vector<int> roundOf;             // the budget of each one's round
  std::vector<std::string> orderTexts;  // each run's order as told before it ran
  std::string nondeterminism;
  orders::Order lastOrder;  // of the last run
};
Exploration Explore(const Program& program, const orders::Bound& bound,
                    const std::function<const Program&(std::size_t run)>& programFor = {});
// The same with an explorer of the test's.
Exploration Explore(orders::Explorer& explorer, const Program& program,
                    const std::function<const Program&(std::size_t run)>& programFor = {});

// Every complete order with at most `preemptions`, by brute force.
std::vector<Outcome> EveryOrder(const Program& program, int preemptions);

// The trace's lexicographic normal form: its steps, from the front, the one of the lowest thread
// that no earlier step depends on (the same thread, or a resource in common) taken each time.
// Two orders are equivalent exactly when their normal forms are equal.
std::vector<Step> NormalForm(const std::vector<Step>& steps);

}  // namespace orders_test
