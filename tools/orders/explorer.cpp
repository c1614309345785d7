// The depth-first walk of the tree of choices in rounds of a rising budget, its replayed prefixes
// checked, and its nodes explored to the end kept for the equivalent ones met later.
#include "tools/orders/explorer.h"

#include <algorithm>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"

namespace orders {
namespace {

// The thread that holds the turn as a run begins: the first to join.
constexpr int kFirstThread = 1;

// Tests the room left before adding, since a wrapped sum would show a huge count of pruned orders
// as a small one; at the limit it stays at kSaturated.
std::uint64_t Plus(std::uint64_t a, std::uint64_t b) {
  return b > Histogram::kSaturated - a ? Histogram::kSaturated : a + b;
}

// A scheduling point as the scheduler put it to the policy, for the sentence of a nondeterminism.
std::string Point(const int* runnable, std::size_t count, int current) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += (i == 0 ? "" : ", ") + std::to_string(runnable[i]);
  text = (count == 1 ? "thread " : "threads ") + text + " could go on";
  return text + (current != 0 ? ", thread " + std::to_string(current) + " at the point" : ", none at the point itself");
}

}  // namespace

Explorer::Explorer(const Bound& bound) : bound_(bound), cache_(bound.cacheEntries) {
  if (bound.preemptions < 0 || bound.preemptions > kMostPreemptions) {
    throw tools::ToolError(tools::kExitBadInput, "an exploration allows 0 to " + std::to_string(kMostPreemptions) +
                                                     " preemptions, not " + std::to_string(bound.preemptions));
  }
  BeginRound(0);
}

// Clears the path and the round's counts but leaves cache_ alone: a node explored in round 0 with
// budget 0 can still answer an equivalent one met in round 1 with no preemption left.
void Explorer::BeginRound(int preemptions) {
  round_ = Round{};
  round_.preemptions = preemptions;
  roundOrders_ = Histogram{};
  roundBegun_ = false;
  frames_.clear();
  runnable_.clear();
}

bool Explorer::NextRun() {
  if (state_ != State::Ready) return false;
  bool branch = false;
  if (roundBegun_) {
    // Backtracking comes before the test of mostRuns, so an exploration whose last allowed run
    // also finished the tree ends Complete and not AtLimit.
    branch = Backtrack();
    if (!branch) {
      round_.byPreemptions = roundOrders_;
      rounds_.push_back(round_);
      // No alternative was cut off: a larger budget would find no other order.
      if (!round_.bounded || round_.preemptions == bound_.preemptions) {
        state_ = State::Complete;
        return false;
      }
      // The frames are empty again and branch is false, so the new round's first run has no prefix
      // and starts in mode New.
      BeginRound(round_.preemptions + 1);
    }
  }
  if (runs_ >= bound_.mostRuns) {
    StopAtLimit();
    return false;
  }
  // Backtrack left on top a frame that still has an alternative, so the index found here is within
  // its runnable threads. Moving next past it keeps the same choice from being taken twice.
  if (branch) {
    Frame& top = frames_.back();
    const std::uint32_t alternative = NextAlternative(top);
    top.chosen = Runnable(top)[alternative];
    top.next = alternative + 1;
  }
  roundBegun_ = true;
  // The prefix includes the top frame with its new choice, so that choice is made by the replay as
  // its last step.
  prefix_ = frames_.size();
  replayed_ = 0;
  mode_ = prefix_ == 0 ? Mode::New : Mode::Replay;
  point_ = 0;
  holder_ = kFirstThread;
  used_ = 0;
  trace_.Reset();
  points_.clear();
  step_ = 0;
  state_ = State::Running;
  return true;
}

void Explorer::RecordPoint(const std::vector<int>& runnable, int current, int chosen) {
  // The step that just ended belongs to the point before, so its footprint is folded into that
  // record before a new one starts. What was touched before the first point has no record and is
  // dropped by the reset below.
  if (!points_.empty()) points_.back() = Mix(points_.back() ^ step_);
  std::uint64_t record = Mix(static_cast<std::uint64_t>(current) << 32 | static_cast<std::uint32_t>(chosen));
  for (const int thread : runnable) record = Mix(record ^ static_cast<std::uint64_t>(thread));
  points_.push_back(record);
  step_ = 0;
}

std::uint64_t Explorer::From(std::uint64_t point, std::uint64_t outcome) const {
  // Points count from 1, so point 1 reads suffix_[0]; without recorded continuations the outcome
  // stands alone.
  if (!bound_.compareContinuations || point == 0 || point > suffix_.size()) return outcome;
  return Mix(outcome ^ suffix_[point - 1]);
}

int Explorer::Pick(const std::vector<int>& runnable, int current) {
  // Counts points with a single runnable thread too, since the frames' point numbers are compared
  // with this count during a replay.
  ++point_;
  const int fallback = DefaultChoice(runnable, current);
  int chosen = fallback;
  // Asked outside a run of its own (before NextRun, after RunEnded), it is the default order.
  if (state_ == State::Running && (mode_ == Mode::Replay || mode_ == Mode::New)) {
    // Closes the step of the thread that held the turn before the key is read below; otherwise the
    // key would lack what that step touched.
    trace_.Close(holder_);
    // A point where one thread alone may go on has no alternative: it is no node of the tree.
    if (mode_ == Mode::Replay && (runnable.size() > 1 || frames_[replayed_].point == point_)) {
      chosen = Replayed(runnable, current, fallback);
    } else if (mode_ == Mode::New && runnable.size() > 1) {
      chosen = Explored(runnable, current, fallback);
    }
  }
  // Runs in Duplicate mode as well, since a duplicate's continuation is what gets compared with
  // its node's.
  if (state_ == State::Running && bound_.compareContinuations) RecordPoint(runnable, current, chosen);
  holder_ = chosen;
  return chosen;
}

int Explorer::Replayed(const std::vector<int>& runnable, int current, int fallback) {
  const Frame& frame = frames_[replayed_];
  const bool same = frame.point == point_ && frame.current == current && frame.runnableCount == runnable.size() &&
                    std::equal(runnable.begin(), runnable.end(), Runnable(frame));
  if (!same) {
    const std::string now =
        "at point " + std::to_string(point_) + " " + Point(runnable.data(), runnable.size(), current);
    Break(now + ", where before " +
          (frame.point != point_ ? "one alone could" : Point(Runnable(frame), frame.runnableCount, frame.current)));
    return fallback;
  }
  // The same threads at the same point are not enough: a different key means the steps before it
  // touched other things, and the counts kept under this frame would belong to another node.
  if (frame.key != trace_.key()) {
    Break("before point " + std::to_string(point_) + " its steps touched other resources than before");
    return fallback;
  }
  used_ += Cost(frame, frame.chosen);
  // With a prefix of 3 frames, the third replayed one switches to New, so the next point with a
  // choice is looked up or becomes a frame.
  if (++replayed_ == prefix_) mode_ = Mode::New;
  return frame.chosen;
}

int Explorer::Explored(const std::vector<int>& runnable, int current, int fallback) {
  const int left = round_.preemptions - used_;
  if (auto found = cache_.Find(trace_.key(), current, left)) {
    // What the node stands for is counted as pruned now, but enters the histograms only when
    // RunEnded merges pending_, and so only if this run passes.
    round_.pruned = Plus(round_.pruned, found->orders.Within(left));
    pending_ = found->orders;
    pendingBounded_ = found->bounded;
    representative_ = found->outcome;
    duplicateAt_ = point_;
    mode_ = Mode::Duplicate;
    return fallback;
  }
  Frame frame;
  frame.key = trace_.key();
  frame.point = point_;
  frame.runnableAt = static_cast<std::uint32_t>(runnable_.size());
  frame.runnableCount = static_cast<std::uint32_t>(runnable.size());
  // The frame keeps an offset into runnable_ and not a pointer, since growing the vector may move
  // its contents.
  runnable_.insert(runnable_.end(), runnable.begin(), runnable.end());
  frame.current = current;
  frame.fallback = fallback;
  frame.chosen = fallback;
  frame.used = used_;
  // Another thread could go on here, but only by a preemption the budget has no room for.
  frame.bounded = current != 0 && left <= 0;
  frames_.push_back(frame);
  return fallback;
}

void Explorer::Break(const std::string& difference) {
  nondeterminism_ = "the run is not deterministic: run " + std::to_string(runs_ + 1) +
                    " did not replay the choices of the runs before it: " + difference;
  mode_ = Mode::Broken;
}

RunSummary Explorer::RunEnded(bool passed, std::uint64_t outcome) {
  RunSummary summary;
  summary.passed = passed;
  summary.duplicate = mode_ == Mode::Duplicate;
  summary.preemptions = used_;
  if (state_ != State::Running) return summary;
  if (bound_.compareContinuations) {
    // No further point follows to close the last step, so its footprint is folded in here.
    if (!points_.empty()) points_.back() = Mix(points_.back() ^ step_);
    suffix_.assign(points_.size() + 1, 0);
    // Built from the end backwards, each entry covering its point and all later ones: with two
    // points, suffix_[1] holds the second and suffix_[0] both. From needs this done before the
    // comparison below.
    for (std::size_t i = points_.size(); i-- > 0;) suffix_[i] = Mix(points_[i] ^ suffix_[i + 1]);
  }
  summary.differs = summary.duplicate && From(duplicateAt_, outcome) != representative_;
  // Still replaying means the run ended before it reached every point of its prefix. Break names
  // the run as runs_ + 1, so this precedes the increment.
  if (mode_ == Mode::Replay) {
    Break("it ended at point " + std::to_string(point_) + ", before point " + std::to_string(frames_[replayed_].point) +
          " where they went on");
  }
  ++runs_;
  if (mode_ == Mode::Broken) {
    state_ = State::Nondeterministic;
    return summary;
  }
  // Frames of the prefix keep the outcome of the run that created them, as this run left the
  // default order at the last of them.
  if (mode_ == Mode::New || mode_ == Mode::Duplicate) {
    // The frames it made went on from their point in the default order, as the run did.
    for (std::size_t i = prefix_; i < frames_.size(); ++i) frames_[i].outcome = From(frames_[i].point, outcome);
  }
  if (mode_ == Mode::New) {
    ++round_.orders;
    pending_ = Histogram::One();
    pendingBounded_ = false;
  }
  // Returns before the merge and leaves frames_ as they are, so order() and preemptions() still
  // describe the failing run.
  if (!passed) {
    state_ = State::Failed;
    return summary;
  }
  Merge(pending_, pendingBounded_);
  state_ = State::Ready;
  return summary;
}

// The fallback is skipped because the run that created the frame already took it. With a budget of
// 1 and one preemption used, a frame whose current is 2 has no alternative left, while one whose
// current is 0 still offers its other threads.
std::uint32_t Explorer::NextAlternative(const Frame& frame) const {
  // Where the thread at the point may go on, every other choice is a preemption.
  if (frame.current != 0 && frame.used >= round_.preemptions) return frame.runnableCount;
  const int* runnable = Runnable(frame);
  for (std::uint32_t i = frame.next; i < frame.runnableCount; ++i) {
    if (runnable[i] != frame.fallback) return i;
  }
  return frame.runnableCount;
}

std::uint64_t Explorer::Untried(const Frame& frame) const {
  std::uint64_t untried = 0;
  for (std::uint32_t i = NextAlternative(frame); i < frame.runnableCount; ++i) {
    if (Runnable(frame)[i] != frame.fallback) ++untried;
  }
  return untried;
}

bool Explorer::Backtrack() {
  while (!frames_.empty()) {
    const Frame& top = frames_.back();
    if (NextAlternative(top) < top.runnableCount) return true;
    // The budget stored is what was left at this node: in round 2, after one preemption, it is 1,
    // and the entry answers for 1 or 0 left.
    cache_.Insert(top.key, top.current, round_.preemptions - top.used, top.below, top.bounded, top.outcome);
    // Copied out because top refers into frames_ and is gone after pop_back; Merge must run after
    // the pop, when the parent is the last frame.
    const Histogram below = top.below;
    const bool bounded = top.bounded;
    runnable_.resize(top.runnableAt);
    frames_.pop_back();
    Merge(below, bounded);
  }
  return false;
}

void Explorer::Merge(const Histogram& below, bool bounded) {
  if (frames_.empty()) {
    roundOrders_.Add(below, 0);
    round_.bounded = round_.bounded || bounded;
    return;
  }
  Frame& parent = frames_.back();
  // Shifts the counts by the cost of the parent's choice: 3 orders with no preemption and 2 with
  // one, under a choice that was a preemption, become 3 with one and 2 with two.
  parent.below.Add(below, Cost(parent, parent.chosen));
  parent.bounded = parent.bounded || bounded;
}

void Explorer::StopAtLimit() {
  state_ = State::AtLimit;
  for (const Frame& frame : frames_) {
    const std::uint64_t untried = Untried(frame);
    // Frames lie in the order of their points, so the first with something untried is the
    // earliest; 0 can mean unset because points start from 1.
    if (untried != 0 && frontier_ == 0) frontier_ = frame.point;
    untried_ += untried;
  }
}

Figures Explorer::figures() const {
  Figures figures;
  figures.round = round_;
  // round_ receives its histogram only when the round ends, so the running one is used; it lacks
  // the orders under frames still open.
  figures.round.byPreemptions = roundOrders_;
  figures.runs = runs_;
  figures.cacheEntries = cache_.size();
  figures.cacheCapacity = cache_.capacity();
  figures.frontier = frontier_;
  figures.untried = untried_;
  return figures;
}

Order Explorer::order() const {
  Order order;
  for (const Frame& frame : frames_) {
    if (frame.chosen != frame.fallback) order.push_back(Choice{frame.point, frame.chosen});
  }
  return order;
}

int Explorer::preemptions() const {
  int used = 0;
  for (const Frame& frame : frames_) used += Cost(frame, frame.chosen);
  return used;
}

}  // namespace orders
