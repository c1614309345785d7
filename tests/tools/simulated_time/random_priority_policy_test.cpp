// The seeded orders of --schedules (tools/simulated_time/random_priority_policy.h), asked for their choices
// as the scheduler asks: where the change points fall among the run's k points, both ends included,
// and what a drop does there, the thread at the point going below every other, below a thread
// dropped at an earlier point too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <vector>

#include "tools/simulated_time/random_priority_policy.h"

namespace {

using simtime::RandomPriorityPolicy;

constexpr int kSeeds = 1000;
constexpr int kHost = 1;  // the thread that holds the turn at the first point
constexpr int kWorker = 2;

TEST(RandomPriorityPolicy, ChangePointsFallOnTheRunsPointsFromTheFirstToTheLast) {
  for (const std::uint64_t points : {1, 2, 7}) {
    std::set<std::uint64_t> seen;
    for (int seed = 0; seed < kSeeds; ++seed) {
      const RandomPriorityPolicy order(static_cast<std::uint64_t>(seed), points);
      const std::vector<std::uint64_t>& changes = order.changePoints();
      ASSERT_EQ(changes.size(), static_cast<std::size_t>(RandomPriorityPolicy::kDefaultDepth - 1));
      for (const std::uint64_t point : changes) {
        ASSERT_GE(point, 1U) << "seed " << seed;
        ASSERT_LE(point, points) << "seed " << seed;
        seen.insert(point);
      }
      EXPECT_TRUE(std::is_sorted(changes.begin(), changes.end())) << "seed " << seed;
    }
    // A thousand seeds reach every point of a short run, its first and its last among them.
    EXPECT_EQ(seen.size(), points) << points << " points";
  }
  // A run expected to have no point at all still has its change points, at the first.
  EXPECT_EQ(RandomPriorityPolicy(5, 0).changePoints(), (std::vector<std::uint64_t>{1, 1}));
}

// Two threads runnable at every point, each point reached by the thread chosen at the one before
// (the host at the first): nothing but a drop changes which of them goes on, and at each change
// point the thread there goes below the other, whether the other was never dropped or dropped at an
// earlier point.
TEST(RandomPriorityPolicy, AtEachChangePointTheThreadThereGoesBelowEveryOther) {
  constexpr std::uint64_t kPoints = 6;
  int droppedAtFirst = 0;
  int droppedBelowADropped = 0;
  for (int seed = 0; seed < kSeeds; ++seed) {
    RandomPriorityPolicy order(static_cast<std::uint64_t>(seed), kPoints);
    const std::vector<std::uint64_t> changes = order.changePoints();
    const bool twoDrops = changes.front() != changes.back();
    int at = kHost;
    // Two points past the last a change may fall on: the order keeps still there.
    for (std::uint64_t point = 1; point <= kPoints + 2; ++point) {
      const int chosen = order.Pick({kHost, kWorker}, at);
      const bool change = std::find(changes.begin(), changes.end(), point) != changes.end();
      if (change) {
        EXPECT_NE(chosen, at) << "seed " << seed << ": the thread at change point " << point << " went on";
      } else if (point > 1) {
        EXPECT_EQ(chosen, at) << "seed " << seed << ": the order changed at point " << point;
      }
      if (change && point == 1) ++droppedAtFirst;
      if (change && twoDrops && point == changes.back()) ++droppedBelowADropped;
      at = chosen;
    }
    // Two drops fell on both threads: one that joins now ranks above them.
    if (twoDrops) {
      EXPECT_EQ(order.Pick({kHost, kWorker, 3}, at), 3) << "seed " << seed;
    }
  }
  // Both cases were met, not only thought of.
  EXPECT_GT(droppedAtFirst, 0);
  EXPECT_GT(droppedBelowADropped, 0);
}

// Three threads, each dropped at most once: the one dropped later goes on only when neither of the
// others may.
TEST(RandomPriorityPolicy, AThreadDroppedLaterRanksBelowOneDroppedEarlier) {
  int cases = 0;
  for (int seed = 0; seed < kSeeds && cases < 50; ++seed) {
    RandomPriorityPolicy order(static_cast<std::uint64_t>(seed), 2);
    if (order.changePoints() != std::vector<std::uint64_t>{1, 2}) continue;
    ++cases;
    // Point 1, reached by the host: it drops below the worker.
    EXPECT_EQ(order.Pick({kHost, kWorker}, kHost), kWorker) << "seed " << seed;
    // Point 2, reached by the worker: it drops, below the host.
    EXPECT_EQ(order.Pick({kHost, kWorker}, kWorker), kHost) << "seed " << seed;
    EXPECT_EQ(order.Pick({kHost, kWorker, 3}, kHost), 3) << "seed " << seed;
    EXPECT_EQ(order.Pick({kHost, kWorker}, 0), kHost) << "seed " << seed;
  }
  EXPECT_GT(cases, 0);
}

TEST(RandomPriorityPolicy, TheSameSeedGivesTheSameOrder) {
  auto choices = [](std::uint64_t seed) {
    RandomPriorityPolicy order(seed, 20);
    std::vector<int> chosen;
    for (int point = 0; point < 30; ++point) chosen.push_back(order.Pick({1, 2, 3}, 0));
    return chosen;
  };
  EXPECT_EQ(choices(17), choices(17));
  EXPECT_NE(choices(17), choices(18));
}

}  // namespace
