// The orders under a node of the tree of choices, counted by the preemptions they use below it: what
// a node explored once stands for when an equivalent one is met, for every budget up to its own.
#pragma once

#include <array>
#include <cstdint>
#include <limits>

namespace orders {

// The most preemptions an exploration may allow: the histograms hold a count for each number up to
// it. Past three, a run of a few hundred scheduling points has more orders than any limit lets run.
inline constexpr int kMostPreemptions = 7;

class Histogram {
 public:
  // One order, using no preemption below the node: a run's end.
  static Histogram One() {
    Histogram one;
    one.counts_[0] = 1;
    return one;
  }

  std::uint64_t operator[](int preemptions) const { return counts_[static_cast<std::size_t>(preemptions)]; }

  // Adds `below`, counted from a node one choice further down that cost `cost` preemptions; what would
  // pass the most preemptions is past every budget and dropped. Counts saturate rather than wrap: a
  // count that cannot be held is shown as the largest, never as a small one.
  void Add(const Histogram& below, int cost) {
    for (int used = 0; used + cost <= kMostPreemptions; ++used) {
      std::uint64_t& into = counts_[static_cast<std::size_t>(used + cost)];
      const std::uint64_t add = below.counts_[static_cast<std::size_t>(used)];
      into = add > kSaturated - into ? kSaturated : into + add;
    }
  }

  // The orders using at most `budget` preemptions.
  std::uint64_t Within(int budget) const {
    std::uint64_t sum = 0;
    for (int used = 0; used <= budget && used <= kMostPreemptions; ++used) {
      const std::uint64_t add = counts_[static_cast<std::size_t>(used)];
      sum = add > kSaturated - sum ? kSaturated : sum + add;
    }
    return sum;
  }

  // The same orders, those using more than `budget` dropped.
  Histogram Truncated(int budget) const {
    Histogram kept;
    for (int used = 0; used <= budget && used <= kMostPreemptions; ++used) {
      kept.counts_[static_cast<std::size_t>(used)] = counts_[static_cast<std::size_t>(used)];
    }
    return kept;
  }

  // Whether some order uses more than `budget` preemptions.
  bool Beyond(int budget) const {
    for (int used = budget + 1; used <= kMostPreemptions; ++used) {
      if (counts_[static_cast<std::size_t>(used)] != 0) return true;
    }
    return false;
  }

  static constexpr std::uint64_t kSaturated = std::numeric_limits<std::uint64_t>::max();

 private:
  std::array<std::uint64_t, kMostPreemptions + 1> counts_{};
};

}  // namespace orders
