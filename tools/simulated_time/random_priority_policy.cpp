// Random priorities with change points, on the policy's own generator.
#include "tools/simulated_time/random_priority_policy.h"

#include <algorithm>

namespace simtime {
namespace {

// A joining thread's priority lies above every change point's, which are 1 .. d-1.
constexpr std::uint64_t kLowestJoiningPriority = std::uint64_t{1} << 32;

}  // namespace

std::uint64_t SplitMix64::Next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

RandomPriorityPolicy::RandomPriorityPolicy(std::uint64_t seed, std::uint64_t expectedPoints, int depth)
    : random_(seed) {
  const std::uint64_t points = std::max<std::uint64_t>(expectedPoints, 1);
  for (int i = 1; i < depth; ++i) changePoints_.push_back(1 + random_.Below(points));
  // In the order the run meets them: each drop goes below the drops before it, whichever point was
  // drawn first.
  std::sort(changePoints_.begin(), changePoints_.end());
}

std::uint64_t RandomPriorityPolicy::PriorityOf(int thread) {
  auto found = priority_.find(thread);
  if (found != priority_.end()) return found->second;
  const std::uint64_t priority = kLowestJoiningPriority + (random_.Next() >> 1);
  priority_.emplace(thread, priority);
  return priority;
}

int RandomPriorityPolicy::Pick(const std::vector<int>& runnable, int current) {
  ++point_;
  // The thread at the first point is the one that held the turn, not one this policy chose; it is
  // known here when it may go on, as the host may at the first point of every simulator run (its
  // call of the plug-in is under way). One that blocks there is not dropped.
  if (point_ == 1) running_ = current;
  // The i-th change point (from 1) puts the running thread at priority d - i: below every joining
  // thread, and below the threads dropped at earlier change points.
  for (std::size_t i = 0; i < changePoints_.size(); ++i) {
    if (changePoints_[i] == point_ && running_ != 0) {
      PriorityOf(running_);
      priority_[running_] = changePoints_.size() - i;
    }
  }
  int chosen = runnable.front();
  std::uint64_t highest = 0;
  for (int thread : runnable) {
    const std::uint64_t priority = PriorityOf(thread);
    // Equal priorities (two threads dropped at the same point) go to the one that joined first.
    if (priority > highest) {
      highest = priority;
      chosen = thread;
    }
  }
  running_ = chosen;
  return chosen;
}

}  // namespace simtime
