// The model's state and its steps, its runs under a policy and under the explorer, the brute force,
// and the traces' normal form.
#include "thread_model.h"

#include <algorithm>

namespace orders_test {
namespace {

// What the model's steps touch, each kind in a range of its own.
constexpr std::uint64_t kVariable = 1000;
// Touch numbers are used as they stand, so object numbers have to stay below 1000 for the ranges
// to keep apart: resource 1, variable 1, event 1 and the end of thread 1 become 1, 1001, 2001 and
// 3001.
constexpr std::uint64_t kEvent = 2000;
constexpr std::uint64_t kEndOf = 3000;
// One resource shared by every Start, which makes any two starts dependent, whichever threads they
// start.
constexpr std::uint64_t kNumbering = 4000;

// The whole state of a run, used in a cycle: Advance makes the holder's step, Point tells who may
// go on, Choose names the next holder. Copying it forks the run, which is how Walk branches. The
// program is held by pointer and must outlive every copy.
class World {
 public:
  explicit World(const Program& program) : program_(&program), threads_(program.threads.size()) {
    threads_[0].state = State::Runnable;
  }

  int holder() const { return holder_; }
  bool failed() const { return failed_; }
  bool deadlocked() const { return deadlocked_; }
  const std::vector<int>& variables() const { return variables_; }

  // The holder's step, up to its next point.
  Step Advance() {
    Step step;
    step.thread = holder_;
    Thread& self = threads_[static_cast<std::size_t>(holder_ - 1)];
    const std::vector<Op>& ops = program_->threads[static_cast<std::size_t>(holder_ - 1)];
    // The counter moves on before the operation takes effect, so a thread that blocks in a Wait or
    // Join resumes at the operation after it.
    if (self.pc < ops.size()) Do(ops[self.pc++], self, step);
    // A thread blocked by its last operation is not runnable here. It ends on its next turn, in a
    // step that touches only its end.
    if (self.state == State::Runnable && self.pc == ops.size()) {
      self.state = State::Ended;
      step.resources.push_back(kEndOf + static_cast<std::uint64_t>(holder_));
      for (Thread& other : threads_) {
        if (other.state == State::Blocked && other.joining == holder_) other.state = State::Runnable;
      }
    }
    // Sorted for the binary search in Dependent, and without repeats so that equal footprints
    // compare equal.
    std::sort(step.resources.begin(), step.resources.end());
    step.resources.erase(std::unique(step.resources.begin(), step.resources.end()), step.resources.end());
    return step;
  }

  // The point after a step: false when nothing may go on (the run's end, or a deadlock).
  bool Point(std::vector<int>& runnable, int& current) {
    runnable.clear();
    bool blocked = false;
    for (std::size_t i = 0; i < threads_.size(); ++i) {
      if (threads_[i].state == State::Runnable) runnable.push_back(static_cast<int>(i) + 1);
      blocked = blocked || threads_[i].state == State::Blocked;
    }
    // A holder that blocked or ended gives 0, which makes the next choice free in Cost.
    current = threads_[static_cast<std::size_t>(holder_ - 1)].state == State::Runnable ? holder_ : 0;
    // Threads that were never started do not count: if all the others have ended, the run is
    // simply over.
    if (runnable.empty() && blocked) deadlocked_ = true;
    return !runnable.empty();
  }

  void Choose(int thread) { holder_ = thread; }

 private:
  enum class State { Absent, Runnable, Blocked, Ended };
  struct Thread {
    std::size_t pc = 0;
    State state = State::Absent;
    int waiting = 0;  // the event it waits for
    int joining = 0;  // the thread whose end it waits for
    int reg = 0;
  };

  // Grows on first use, with zeros, so a variable reads 0 until stored. The reference holds only
  // until the next growth.
  int& Variable(int number) {
    if (variables_.size() <= static_cast<std::size_t>(number)) variables_.resize(static_cast<std::size_t>(number) + 1);
    return variables_[static_cast<std::size_t>(number)];
  }
  int& Event(int number) {
    if (events_.size() <= static_cast<std::size_t>(number)) events_.resize(static_cast<std::size_t>(number) + 1);
    return events_[static_cast<std::size_t>(number)];
  }

  void Do(const Op& op, Thread& self, Step& step) {
    const auto object = static_cast<std::uint64_t>(op.object);
    switch (op.kind) {
      case Op::Kind::Touch:
        step.resources.push_back(object);
        break;
      case Op::Kind::Accumulate:
        step.resources.push_back(kVariable + object);
        // Keeps the values read as decimal digits in order: reading 1 and then 2 gives 0 * 10 + 1
        // = 1, then 1 * 10 + 2 = 12.
        self.reg = self.reg * 10 + Variable(op.object);
        break;
      case Op::Kind::Store:
        step.resources.push_back(kVariable + object);
        // With an Accumulate before it this is a read and a write in separate steps: two threads
        // that both read 0 both store 1, and one update is lost.
        Variable(op.object) = self.reg + op.value;
        break;
      case Op::Kind::Unseen:
        Variable(op.object) = self.reg + op.value;
        break;
      case Op::Kind::FailIf:
        step.resources.push_back(kVariable + object);
        // The failure is only noted; the run still goes on to its end.
        if (Variable(op.object) == op.value) failed_ = true;
        break;
      case Op::Kind::Set:
        step.resources.push_back(kEvent + object);
        // Stays set from here on, so a later Wait passes without blocking.
        Event(op.object) = 1;
        for (Thread& other : threads_) {
          if (other.state == State::Blocked && other.waiting == op.object) other.state = State::Runnable;
        }
        break;
      case Op::Kind::Wait:
        // Touched whether or not the wait blocks, so a Wait and a Set of the same event are
        // dependent in either order.
        step.resources.push_back(kEvent + object);
        if (Event(op.object) == 0) {
          self.state = State::Blocked;
          self.waiting = op.object;
        }
        break;
      case Op::Kind::Start:
        step.resources.push_back(kNumbering);
        threads_[static_cast<std::size_t>(op.object - 1)].state = State::Runnable;
        break;
      case Op::Kind::Join:
        step.resources.push_back(kEndOf + object);
        // A thread not yet started has not ended either, so joining it blocks too.
        if (threads_[static_cast<std::size_t>(op.object - 1)].state != State::Ended) {
          self.state = State::Blocked;
          self.joining = op.object;
        }
        break;
    }
  }

  const Program* program_;
  std::vector<Thread> threads_;
  std::vector<int> variables_;
  std::vector<int> events_;  // 1: set
  int holder_ = 1;
  bool failed_ = false;
  bool deadlocked_ = false;
};

// A preemption is leaving a thread that could have gone on: Cost(2, 1) is 1, while Cost(2, 0) and
// Cost(1, 1) are 0.
int Cost(int chosen, int current) { return current != 0 && chosen != current ? 1 : 0; }

void Finish(const World& world, Outcome& outcome) {
  outcome.deadlocked = world.deadlocked();
  outcome.passed = !world.failed() && !world.deadlocked();
  outcome.variables = world.variables();
}

// Depth first: each call makes one step on its own copy of the world, then recurses for each
// thread the budget allows. Runnable threads come in rising number, so the orders come out in
// lexicographic order of their choices.
void Walk(const World& world, const Outcome& sofar, int budget, std::vector<Outcome>& every) {
  World here = world;
  Outcome outcome = sofar;
  outcome.steps.push_back(here.Advance());
  std::vector<int> runnable;
  int current = 0;
  if (!here.Point(runnable, current)) {
    Finish(here, outcome);
    every.push_back(std::move(outcome));
    return;
  }
  for (const int thread : runnable) {
    const int cost = Cost(thread, current);
    // Some thread always costs nothing here, the current one or, without one, any. So an order
    // within the budget is never dropped halfway.
    if (outcome.preemptions + cost > budget) continue;
    World next = here;
    next.Choose(thread);
    Outcome chosen = outcome;
    chosen.choices.push_back(thread);
    chosen.preemptions += cost;
    Walk(next, chosen, budget, every);
  }
}

// `b`'s resources must be sorted, as Advance leaves them.
bool Dependent(const Step& a, const Step& b) {
  if (a.thread == b.thread) return true;
  for (const std::uint64_t resource : a.resources) {
    if (std::binary_search(b.resources.begin(), b.resources.end(), resource)) return true;
  }
  return false;
}

}  // namespace

Outcome RunModel(const Program& program, simtime::SchedulePolicy& policy,
                 const std::function<void(orders::Resource)>& touch) {
  World world(program);
  Outcome outcome;
  std::vector<int> runnable;
  for (;;) {
    Step step = world.Advance();
    if (touch) {
      // Told before the next Pick, so that a policy which is also the listener knows the step's
      // whole footprint when it chooses. It also has to precede the move of `step` below.
      for (const std::uint64_t resource : step.resources) touch(resource);
    }
    outcome.steps.push_back(std::move(step));
    int current = 0;
    // The last step has no choice after it, so an outcome holds one step more than choices.
    if (!world.Point(runnable, current)) break;
    const int chosen = policy.Pick(runnable, current);
    outcome.choices.push_back(chosen);
    outcome.preemptions += Cost(chosen, current);
    world.Choose(chosen);
  }
  Finish(world, outcome);
  return outcome;
}

Exploration Explore(const Program& program, const orders::Bound& bound,
                    const std::function<const Program&(std::size_t run)>& programFor) {
  orders::Explorer explorer(bound);
  return Explore(explorer, program, programFor);
}

Exploration Explore(orders::Explorer& explorer, const Program& program,
                    const std::function<const Program&(std::size_t run)>& programFor) {
  Exploration exploration;
  while (explorer.NextRun()) {
    // The order and its round are read after NextRun has set the run up and before the run is
    // made.
    exploration.orderTexts.push_back(explorer.OrderText());
    exploration.roundOf.push_back(explorer.figures().round.preemptions);
    const Program& runs = programFor ? programFor(exploration.runs.size() + 1) : program;
    // The explorer is both the policy that chooses and the listener for touches.
    Outcome outcome = RunModel(runs, explorer, [&](orders::Resource resource) { explorer.Touch(resource); });
    const orders::RunSummary summary = explorer.RunEnded(outcome.passed);
    exploration.duplicates.push_back(summary.duplicate);
    exploration.runs.push_back(std::move(outcome));
  }
  exploration.state = explorer.state();
  exploration.figures = explorer.figures();
  exploration.rounds = explorer.rounds();
  exploration.nondeterminism = explorer.nondeterminism();
  exploration.lastOrder = explorer.order();
  return exploration;
}

std::vector<Outcome> EveryOrder(const Program& program, int preemptions) {
  std::vector<Outcome> every;
  // Thread 1's first step comes before any choice. Equivalent orders are all kept; NormalForm
  // tells which are the same trace.
  Walk(World(program), Outcome{}, preemptions, every);
  return every;
}

// For example, thread 2 touching 5 and then thread 1 touching 6 becomes thread 1's step first, as
// they share nothing. Had both touched 5, the order would stay.
std::vector<Step> NormalForm(const std::vector<Step>& steps) {
  std::vector<Step> left = steps;
  std::vector<Step> form;
  while (!left.empty()) {
    std::size_t best = left.size();
    for (std::size_t i = 0; i < left.size(); ++i) {
      bool first = true;
      for (std::size_t j = 0; j < i && first; ++j) first = !Dependent(left[j], left[i]);
      // The front step has nothing before it, so `best` is always found. A thread's later steps
      // depend on its earlier ones, so each thread offers at most one candidate and there are no
      // ties.
      if (first && (best == left.size() || left[i].thread < left[best].thread)) best = i;
    }
    form.push_back(left[best]);
    left.erase(left.begin() + static_cast<std::ptrdiff_t>(best));
  }
  return form;
}

}  // namespace orders_test
