// Every order of a run's threads within a budget of preemptions (--schedules all): the scenario run
// under each order the explorer (tools/orders) asks for, from scratch each time, until every one has
// passed, one has failed, the limit of runs is reached or a run does not replay its prefix.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/orders/explorer.h"
#include "tools/run/run.h"

namespace run {

struct EveryOrder {
  int preemptions = 2;                                      // K
  std::uint64_t mostRuns = orders::kDefaultMostRuns;        // --max-orders
  std::size_t cacheEntries = orders::kDefaultCacheEntries;  // none: every order run, nothing pruned
};

// Explores, each run's trace going nowhere. The first failing order is a tools::ToolError with the
// run's code, naming the order as --order takes it and its preemptions (the fewest of any failing
// order); the limit and nondeterminism are ToolErrors (kExitBadInput) saying how far it came. Else
// prints one line with the orders run and pruned (in `format`) and returns 0.
int RunEveryOrder(const RunRequest& request, const EveryOrder& every, tools::Trace::Format format);

// The test of the pruning's soundness: the same exploration, each run's outcome (its code, its
// sentence and every thread's trace events, times and all) compared, at each order pruned as
// equivalent, with the outcome of the run that went on from the equivalent node in the default order.
struct SoundnessCheck {
  orders::State state = orders::State::Ready;
  orders::Figures figures;
  std::uint64_t duplicates = 0;     // runs that stood for pruned orders, each compared
  std::vector<std::string> differ;  // the order of each duplicate whose outcome differs
  std::string failure;              // a failing run's sentence
};
SoundnessCheck CheckPruning(const RunRequest& request, const EveryOrder& every);

}  // namespace run
