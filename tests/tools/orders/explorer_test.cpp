// The explorer (tools/orders/explorer.h) over the model of threads, against the brute force: the
// exact count of the orders within each budget, run and pruned, with a cache of every size; every
// order equivalent to one run; a planted race found with the fewest preemptions it needs and its
// order replayed; the limit, with how far it came; and a run that does not replay its prefix, said.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "programs.h"
#include "thread_model.h"
#include "tools/command_line/tool_error.h"
#include "tools/orders/explorer.h"
#include "tools/orders/order_text.h"

namespace orders_test {
namespace {

using orders::Bound;
using orders::State;

constexpr std::size_t kNoCache = 0;
constexpr std::size_t kTinyCache = 4;  // one bucket: nodes are given up all the time
const std::size_t kCaches[] = {kNoCache, kTinyCache, orders::kDefaultCacheEntries};
constexpr int kMostTried = 3;

Bound BoundOf(int preemptions, std::size_t cache, std::uint64_t mostRuns = orders::kDefaultMostRuns) {
  Bound bound;
  bound.preemptions = preemptions;
  bound.cacheEntries = cache;
  bound.mostRuns = mostRuns;
  return bound;
}

// The runs of the last round that counted as new orders.
std::vector<const Outcome*> NewOrders(const Exploration& exploration) {
  std::vector<const Outcome*> orders;
  for (std::size_t i = 0; i < exploration.runs.size(); ++i) {
    if (exploration.roundOf[i] == exploration.figures.round.preemptions && !exploration.duplicates[i]) {
      orders.push_back(&exploration.runs[i]);
    }
  }
  return orders;
}

TEST(Explorer, CountsEveryOrderWithinTheBudgetRunAndPrunedExactly) {
  for (const Program& program : PassingPrograms()) {
    for (int preemptions = 0; preemptions <= kMostTried; ++preemptions) {
      const std::vector<Outcome> every = EveryOrder(program, preemptions);
      std::set<std::vector<int>> valid;
      std::map<int, std::uint64_t> byPreemptions;
      for (const Outcome& order : every) {
        valid.insert(order.choices);
        ++byPreemptions[order.preemptions];
      }
      for (const std::size_t cache : kCaches) {
        SCOPED_TRACE(program.name + ", " + std::to_string(preemptions) + " preemptions, cache " +
                     std::to_string(cache));
        const Exploration exploration = Explore(program, BoundOf(preemptions, cache));
        ASSERT_EQ(exploration.state, State::Complete);
        const orders::Round& round = exploration.figures.round;
        EXPECT_EQ(round.orders + round.pruned, every.size());
        for (int used = 0; used <= preemptions; ++used) EXPECT_EQ(round.byPreemptions[used], byPreemptions[used]);
        if (cache == kNoCache) {
          EXPECT_EQ(round.pruned, 0U);
        }
        EXPECT_LE(exploration.figures.cacheEntries, exploration.figures.cacheCapacity);
        // Each order run is one of the brute force's, and none is run twice as new.
        std::set<std::vector<int>> run;
        for (const Outcome* order : NewOrders(exploration)) {
          EXPECT_TRUE(valid.count(order->choices) == 1);
          EXPECT_TRUE(run.insert(order->choices).second);
        }
        EXPECT_EQ(run.size(), round.orders);
        EXPECT_EQ(exploration.figures.runs, exploration.runs.size());
      }
    }
  }
}

TEST(Explorer, EveryOrderWithinTheBudgetIsEquivalentToAnOrderRun) {
  for (const Program& program : PassingPrograms()) {
    const std::vector<Outcome> every = EveryOrder(program, kMostTried);
    // What the pruning stands on, for the model itself: equivalent orders end in one state.
    std::map<std::vector<Step>, std::vector<int>> ends;
    for (const Outcome& order : every) {
      auto [at, added] = ends.emplace(NormalForm(order.steps), order.variables);
      EXPECT_EQ(at->second, order.variables) << program.name;
    }
    for (int preemptions = 0; preemptions <= kMostTried; ++preemptions) {
      for (const std::size_t cache : kCaches) {
        SCOPED_TRACE(program.name + ", " + std::to_string(preemptions) + " preemptions, cache " +
                     std::to_string(cache));
        const Exploration exploration = Explore(program, BoundOf(preemptions, cache));
        std::set<std::vector<Step>> run;
        for (const Outcome* order : NewOrders(exploration)) run.insert(NormalForm(order->steps));
        for (const Outcome& order : EveryOrder(program, preemptions)) {
          EXPECT_EQ(run.count(NormalForm(order.steps)), 1U);
        }
      }
    }
  }
}

// The worker's one step can be put at one place only, by one preemption: the round of one is the last.
TEST(Explorer, EndsWithTheRoundPastWhichNoOrderIsCutOff) {
  const Program program{"one step to place", {{Start(2), Touch(1), Touch(1)}, {Touch(2)}}};
  const Exploration exploration = Explore(program, BoundOf(kMostTried, orders::kDefaultCacheEntries));
  EXPECT_EQ(exploration.state, State::Complete);
  ASSERT_EQ(exploration.rounds.size(), 2U);
  EXPECT_FALSE(exploration.rounds.back().bounded);
  EXPECT_TRUE(exploration.rounds.front().bounded);
  EXPECT_EQ(exploration.figures.round.orders + exploration.figures.round.pruned,
            EveryOrder(program, kMostTried).size());
}

TEST(Explorer, PrunesOrdersOfIndependentStepsAndRunsFewer) {
  const Program program = PassingPrograms()[kThreeJoined];
  const Exploration pruned = Explore(program, BoundOf(2, orders::kDefaultCacheEntries));
  const Exploration whole = Explore(program, BoundOf(2, kNoCache));
  EXPECT_GT(pruned.figures.round.pruned, 0U);
  EXPECT_LT(pruned.figures.runs, whole.figures.runs);
}

TEST(Explorer, FindsAPlantedRaceWithTheFewestPreemptionsItNeedsAndItsOrderReplaysIt) {
  for (const Race& race : Races()) {
    SCOPED_TRACE(race.program.name);
    int fewest = kMostTried + 1;
    for (const Outcome& order : EveryOrder(race.program, kMostTried)) {
      if (!order.passed) fewest = std::min(fewest, order.preemptions);
    }
    ASSERT_EQ(fewest, race.preemptions) << "the race is not planted as meant";
    for (const std::size_t cache : kCaches) {
      const Exploration found = Explore(race.program, BoundOf(kMostTried, cache));
      ASSERT_EQ(found.state, State::Failed);
      const Outcome& failed = found.runs.back();
      EXPECT_FALSE(failed.passed);
      EXPECT_EQ(failed.preemptions, fewest);
      EXPECT_EQ(found.rounds.size(), static_cast<std::size_t>(fewest));
      for (std::size_t i = 0; i + 1 < found.runs.size(); ++i) EXPECT_TRUE(found.runs[i].passed);
      // The order as told, through its text, replays the failing run step for step.
      orders::OrderReplay replay(orders::ParseOrder(found.orderTexts.back()));
      const Outcome replayed = RunModel(race.program, replay);
      replay.CheckFitted();
      EXPECT_FALSE(replayed.passed);
      EXPECT_EQ(replayed.choices, failed.choices);
      EXPECT_EQ(replayed.steps, failed.steps);
      EXPECT_EQ(orders::FormatOrder(found.lastOrder), found.orderTexts.back());
      // Its text holds the choices that differ from the default order's, here its preemptions alone.
      EXPECT_EQ(found.lastOrder.size(), static_cast<std::size_t>(fewest));
    }
    // One preemption short of it, every order passes.
    const Exploration passed = Explore(race.program, BoundOf(fewest - 1, orders::kDefaultCacheEntries));
    EXPECT_EQ(passed.state, State::Complete);
    EXPECT_EQ(passed.figures.round.orders + passed.figures.round.pruned, EveryOrder(race.program, fewest - 1).size());
  }
}

// Footprints that miss a dependence make the pruning take an order for one that passed: the run
// that stood for it and failed is a failure all the same, and says that it stood for others.
TEST(Explorer, AFailingRunThatStoodForOrdersCountedBeforeIsAFailureAllTheSame) {
  const Program program{"a store the footprints miss",
                        {{Start(2), FailIf(1, 2), Unseen(1, 2), Unseen(1, 2)}, {Unseen(1, 2), Unseen(1, 1)}}};
  const Exploration found = Explore(program, BoundOf(2, orders::kDefaultCacheEntries));
  ASSERT_EQ(found.state, State::Failed);
  EXPECT_TRUE(found.duplicates.back());
  EXPECT_FALSE(found.runs.back().passed);
  orders::OrderReplay replay(orders::ParseOrder(found.orderTexts.back()));
  EXPECT_FALSE(RunModel(program, replay).passed);
}

TEST(Explorer, EachRunsOrderToldBeforeItRunsReplaysIt) {
  for (const Program& program : PassingPrograms()) {
    const Exploration exploration = Explore(program, BoundOf(2, kTinyCache));
    for (std::size_t i = 0; i < exploration.runs.size(); ++i) {
      orders::OrderReplay replay(orders::ParseOrder(exploration.orderTexts[i]));
      EXPECT_EQ(RunModel(program, replay).choices, exploration.runs[i].choices) << program.name << ", run " << i + 1;
      replay.CheckFitted();
    }
  }
}

TEST(Explorer, StopsAtItsLimitOfRunsAndSaysHowFarItCame) {
  const Program program = PassingPrograms()[kThreeJoined];
  const Exploration whole = Explore(program, BoundOf(2, kNoCache));
  ASSERT_EQ(whole.state, State::Complete);
  const std::uint64_t needed = whole.figures.runs;
  // The runs made when each round is whole.
  std::vector<std::uint64_t> ends(whole.rounds.size(), 0);
  for (const int round : whole.roundOf) {
    for (std::size_t later = static_cast<std::size_t>(round); later < ends.size(); ++later) ++ends[later];
  }
  ASSERT_EQ(ends.size(), 3U);
  ASSERT_GT(ends[0], 1U);
  std::vector<std::uint64_t> limits = {1, needed - 1, needed, needed + 1};
  for (const std::uint64_t end : {ends[0], ends[1]}) limits.insert(limits.end(), {end - 1, end, end + 1});
  for (const std::uint64_t limit : limits) {
    SCOPED_TRACE("limit " + std::to_string(limit));
    const Exploration stopped = Explore(program, BoundOf(2, kNoCache, limit));
    EXPECT_EQ(stopped.figures.runs, std::min(limit, needed));
    if (limit >= needed) {
      EXPECT_EQ(stopped.state, State::Complete);
      EXPECT_EQ(stopped.figures.round.orders, whole.figures.round.orders);
      continue;
    }
    // Never a pass for what was not tried; the rounds whole within the limit are kept, and where the
    // next one stands.
    EXPECT_EQ(stopped.state, State::AtLimit);
    std::size_t wholeRounds = 0;
    while (ends[wholeRounds] <= limit) ++wholeRounds;
    ASSERT_EQ(stopped.rounds.size(), wholeRounds);
    for (std::size_t round = 0; round < wholeRounds; ++round) {
      EXPECT_EQ(stopped.rounds[round].orders, whole.rounds[round].orders);
    }
    EXPECT_EQ(stopped.figures.round.preemptions, static_cast<int>(wholeRounds));
    const bool begun = wholeRounds == 0 || ends[wholeRounds - 1] != limit;
    EXPECT_EQ(stopped.figures.frontier > 0, begun);
    EXPECT_EQ(stopped.figures.untried > 0, begun);
    if (begun) {
      EXPECT_LT(stopped.figures.round.orders, whole.rounds[wholeRounds].orders);
    }
    // After the default order alone of round 1, every point where two threads may go on has its
    // alternative left: the first is point 1, where the host has just started the worker.
    if (limit == ends[0] + 1) {
      EXPECT_EQ(stopped.figures.frontier, 1U);
    }
  }
  // With the last run left, the frontier is its point, the only alternative left.
  const Exploration last = Explore(program, BoundOf(2, kNoCache, needed - 1));
  EXPECT_EQ(last.figures.untried, 1U);
}

// Round 0 has one run, the default order; round 1 begins with it again, and its second run, the third
// of all, is the first to replay a prefix.
TEST(Explorer, SaysWhereARunDidNotReplayTheChoicesBeforeIt) {
  const Program first{"first", {{Start(2), Touch(1), Touch(1), Touch(1)}, {Touch(2)}}};
  constexpr std::size_t kFirstReplay = 3;
  struct Case {
    Program later;
    std::string difference;
  };
  const Case cases[] = {
      {{"started later", {{Touch(1), Start(2), Touch(1), Touch(1)}, {Touch(2)}}},
       "at point 1 thread 1 could go on, thread 1 at the point, where before threads 1, 2 could go on, thread 1 at "
       "the point"},
      {{"other touches", {{Start(2), Touch(7), Touch(1), Touch(1)}, {Touch(2)}}},
       "before point 2 its steps touched other resources than before"},
      {{"a thread more", {{Start(2), Start(3), Touch(1), Touch(1)}, {Touch(2)}, {Touch(2)}}},
       "at point 2 threads 1, 2, 3 could go on, thread 1 at the point, where before threads 1, 2 could go on, thread "
       "1 at the point"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.later.name);
    const Exploration exploration = Explore(first, BoundOf(1, kNoCache), [&](std::size_t run) -> const Program& {
      return run < kFirstReplay ? first : c.later;
    });
    EXPECT_EQ(exploration.state, State::Nondeterministic);
    EXPECT_EQ(exploration.runs.size(), kFirstReplay);
    EXPECT_EQ(exploration.nondeterminism,
              "the run is not deterministic: run 3 did not replay the choices of the runs "
              "before it: " +
                  c.difference);
  }
}

// A run that ends before the last point of its prefix, driven by hand: the model's runs cannot, as
// the scheduler's cannot while a thread may go on, but a run the simulator cuts short can.
TEST(Explorer, SaysWhenARunEndedBeforeThePrefixItReplays) {
  orders::Explorer explorer(BoundOf(1, kNoCache));
  const std::vector<int> both = {1, 2};
  auto run = [&](int points) {
    EXPECT_TRUE(explorer.NextRun());
    for (int point = 0; point < points; ++point) explorer.Pick(both, 1);
    return explorer.RunEnded(true);
  };
  run(3);  // round 0
  run(3);  // round 1, the default order
  run(1);  // replays up to point 3
  EXPECT_EQ(explorer.state(), State::Nondeterministic);
  EXPECT_EQ(explorer.nondeterminism(),
            "the run is not deterministic: run 3 did not replay the choices of the runs "
            "before it: it ended at point 1, before point 2 where they went on");
  EXPECT_FALSE(explorer.NextRun());
}

// A policy may be asked before its first run (a default order's run to count the points, say): it
// answers as the default order and keeps nothing of it.
TEST(Explorer, AnswersAsTheDefaultOrderOutsideItsRuns) {
  const Program program = PassingPrograms()[kThreeJoined];
  orders::Explorer explorer(BoundOf(2, orders::kDefaultCacheEntries));
  EXPECT_EQ(explorer.Pick({1, 2}, 2), 2);
  explorer.Touch(9);
  EXPECT_EQ(explorer.Pick({1, 2, 3}, 0), 1);
  const Exploration exploration = Explore(explorer, program);
  EXPECT_EQ(exploration.state, State::Complete);
  EXPECT_EQ(exploration.figures.round.orders + exploration.figures.round.pruned, EveryOrder(program, 2).size());
  EXPECT_EQ(explorer.Pick({1, 2}, 1), 1);
  EXPECT_EQ(explorer.figures().round.orders, exploration.figures.round.orders);
}

TEST(Explorer, RefusesABudgetPastItsHistograms) {
  for (const int preemptions : {-1, orders::kMostPreemptions + 1}) {
    EXPECT_THROW(orders::Explorer(BoundOf(preemptions, kNoCache)), tools::ToolError) << preemptions;
  }
  EXPECT_NO_THROW(orders::Explorer(BoundOf(orders::kMostPreemptions, kNoCache)));
}

}  // namespace
}  // namespace orders_test
