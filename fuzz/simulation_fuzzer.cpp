// Fuzz target: whole simulations in simulated time. The bytes choose the tuner's answers and faults,
// the remote's keys, the host's actions with their times (destruction from inside OnCommand among
// them) and the order of the threads; each run must end (no crash, no hang), give back every
// reference, make no request after destruction returned, and keep the invariants over its own
// recording (simulation_invariants.h).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "simulation_input.h"
#include "simulation_invariants.h"
#include "tools/clock/random_priority_policy.h"
#include "tools/sim/host.h"
#include "tools/sim/platform_access.h"
#include "tools/sim/scenario.h"
#include "tools/sim/simulation.h"

namespace {

// Scheduling points a run is expected to have per poll period: a seeded order spreads its change
// points over about as many as the run has (the simulator counts them in the default order; the
// fuzzer, which pays for each run, estimates them).
constexpr std::uint64_t kPointsPerPoll = 12;
constexpr std::uint64_t kPointsAtCreation = 40;

[[noreturn]] void Fail(const std::string& what, const std::string& scenario) {
  std::fprintf(stderr, "simulation fuzzer: %s\nthe scenario: %s\n", what.c_str(), scenario.c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::SimulationInput input = fuzz::ReadSimulationInput(data, size);
  // To replay an input with the simulator: its scenario as a file, and the order.
  if (std::getenv("BDAEXT_FUZZ_SHOW") != nullptr) {
    std::fprintf(stderr, "%s\n", input.scenario.c_str());
    if (input.seed) std::fprintf(stderr, "seed %u\n", static_cast<unsigned>(*input.seed));
  }
  sim::Scenario scenario;
  try {
    scenario = sim::ParseScenario(input.scenario);
  } catch (const sim::ScenarioError& error) {
    // The input's scenarios are meant to be good ones: a refusal is the writer's fault.
    Fail("the scenario was refused: " + error.field() + ": " + error.what(), input.scenario);
  }
  std::string reason;
  static const std::optional<sim::PluginExports> plugin = sim::LoadPlugin("", reason);

  simtime::RunUntilBlockedPolicy defaultOrder;
  std::unique_ptr<simtime::RandomPriorityPolicy> seeded;
  if (input.seed) {
    const auto polls = static_cast<std::uint64_t>(scenario.actions.back().timeMs / 100);
    seeded = std::make_unique<simtime::RandomPriorityPolicy>(*input.seed, kPointsAtCreation + kPointsPerPoll * polls);
  }
  simtime::SchedulePolicy& order = seeded ? static_cast<simtime::SchedulePolicy&>(*seeded) : defaultOrder;
  sim::Simulation simulation(order, [&input](const std::string& sentence) { Fail(sentence, input.scenario); });
  if (!simulation.Start(reason)) Fail(reason, input.scenario);

  tools::Trace quiet(tools::Trace::LineSink{}, tools::Trace::Format::Text);
  quiet.SetClock([&simulation] { return simulation.NowMs(); });
  sim::ReplayLog log(quiet, &simulation);
  std::string failure;
  if (!sim::RunScenario(scenario, *plugin, quiet, log, &simulation, &failure)) Fail(failure, input.scenario);
  const std::string broken = fuzz::BrokenInvariant(log.recording());
  return 0;
}
