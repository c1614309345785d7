// --schedules all on our own runs (tools/run/every_order.h): that the pruning of equivalent orders is
// sound where it matters, on every example and committed scenario at two preemptions. At each order
// pruned as equivalent to one explored before, the run that stands for it goes on to its end in the
// default order, and what it did (its code, its sentence and every thread's trace events, times and
// all) must be what the run that went on from the equivalent node did: a dependence the footprints
// left out shows up as a difference here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/plugin_loader/linked_plugin.h"
#include "tools/run/every_order.h"
#include "tools/scenario/scenario.h"

namespace run {
namespace {

// Every example, and the scenarios and recordings the simulator's tests run.
std::vector<std::string> Committed() {
  std::vector<std::string> paths;
  for (const char* folder : {"examples", "tests/sim/scenarios", "tests/sim/recorded"}) {
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(BDAEXT_SOURCE_DIR) / folder)) {
      // A day's run (a-day.json) keeps a day of trace events per order: a minute, for orders that the
      // examples' and the other scenarios' runs hold in small.
      if (entry.path().extension() != ".json" || entry.path().filename() == "a-day.json") continue;
      paths.push_back(std::string(folder) + "/" + entry.path().filename().string());
    }
  }
  std::sort(paths.begin(), paths.end());
  return paths;
}

class PruningOf : public testing::TestWithParam<std::string> {};

TEST_P(PruningOf, GivesEquivalentOrdersOneOutcome) {
  const scenario::Scenario scenario = scenario::LoadScenario(std::string(BDAEXT_SOURCE_DIR) + "/" + GetParam());
  const plugin_loader::PluginExports plugin = plugin_loader::LinkedPlugin();
  RunRequest request;
  request.scenario = &scenario;
  request.plugin = &plugin;
  request.path = GetParam();
  const SoundnessCheck check = CheckPruning(request, EveryOrder{});
  EXPECT_EQ(check.state, orders::State::Complete) << check.failure;
  for (const std::string& order : check.differ) ADD_FAILURE() << "--order " << order << " differs from its equivalent";
  // Every order pruned was stood for by a run that was compared.
  if (check.figures.round.pruned > 0) {
    EXPECT_GT(check.duplicates, 0U);
  }
  // What was pruned is what an exploration without pruning runs, order for order.
  EveryOrder unpruned;
  unpruned.cacheEntries = 0;
  const SoundnessCheck all = CheckPruning(request, unpruned);
  EXPECT_EQ(all.state, orders::State::Complete) << all.failure;
  EXPECT_EQ(all.figures.round.pruned, 0U);
  EXPECT_EQ(all.figures.round.orders, check.figures.round.orders + check.figures.round.pruned);
}

std::string Named(const testing::TestParamInfo<std::string>& info) {
  std::string name = info.param;
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Committed, PruningOf, testing::ValuesIn(Committed()), Named);

}  // namespace
}  // namespace run
