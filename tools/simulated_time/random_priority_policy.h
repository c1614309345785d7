// A seeded order that finds the rare ones: random priorities with a few change points. Every thread
// gets a random priority when it first becomes runnable; at d-1 scheduling points chosen at random
// among the k a run is expected to have, the running thread drops below every other; at each point
// the runnable thread of highest priority goes on. A bug that needs d particular orderings of the
// threads' steps is then found by one run in at most n * k^(d-1) (n threads), whatever the program.
// The generator is the policy's own (splitmix64), so that a seed gives the same order in both builds.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "tools/simulated_time/schedule_policy.h"

namespace simtime {

// splitmix64: small, fast, and the same sequence on every standard library.
class SplitMix64 {
 public:
  explicit SplitMix64(std::uint64_t seed) : state_(seed) {}
  std::uint64_t Next();
  // A value in [0, bound), bound > 0 (the modulo's bias is below 2^-40 for the bounds used here).
  std::uint64_t Below(std::uint64_t bound) { return Next() % bound; }

 private:
  std::uint64_t state_;
};

class RandomPriorityPolicy final : public SchedulePolicy {
 public:
  // Orderings a bug may need (d); two change points by default.
  static constexpr int kDefaultDepth = 3;

  // `expectedPoints` (k): how many scheduling points a run is expected to have, the default order's.
  RandomPriorityPolicy(std::uint64_t seed, std::uint64_t expectedPoints, int depth = kDefaultDepth);

  // The caller holds the turn (SchedulePolicy::Pick): the priorities and the count of points need no
  // lock of their own.
  int Pick(const std::vector<int>& runnable, int current) override;

  // The points (from 1, at most `expectedPoints`) at which the thread there drops, in the order the
  // run meets them.
  const std::vector<std::uint64_t>& changePoints() const { return changePoints_; }

 private:
  std::uint64_t PriorityOf(int thread);

  SplitMix64 random_;
  std::vector<std::uint64_t> changePoints_;
  std::map<int, std::uint64_t> priority_;
  std::uint64_t point_ = 0;
  int running_ = 0;
};

}  // namespace simtime
