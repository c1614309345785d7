// Fuzz target: whole simulations in simulated time. The bytes choose the tuner's answers and faults,
// the remote's keys, the host's actions with their times (destruction from inside OnCommand among
// them) and the order of the threads; each run, made as the simulator makes one (RunOnce), must end
// (no crash, no hang), give back every reference, make no request after destruction returned, and
// keep the invariants over its own recording (simulation_invariants.h).
#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "remote/poll_period.h"
#include "simulation_input.h"
#include "simulation_invariants.h"
#include "tools/plugin_loader/linked_plugin.h"
#include "tools/run/run.h"
#include "tools/scenario/scenario.h"
#include "tools/simulated_time/random_priority_policy.h"

namespace {

// Scheduling points a run is expected to have per poll period: a seeded order spreads its change
// points over about as many as the run has (the simulator counts them in the default order; the
// fuzzer, which pays for each run, estimates them).
constexpr std::uint64_t kPointsPerPoll = 12;
constexpr std::uint64_t kPointsAtCreation = 40;

[[noreturn]] void Fail(const std::string& what, const scenario::Scenario& scenario) {
  std::fprintf(stderr, "simulation fuzzer: %s\nthe scenario: %s\n", what.c_str(), fuzz::ScenarioText(scenario).c_str());
  std::abort();
}

// BDAEXT_FUZZ_SHOW: the input's scenario as a file for bdaext-sim, and its seed. The file must read
// back into the scenario the run is made of, or the replay would be of another.
void Show(const fuzz::SimulationInput& input) {
  const std::string text = fuzz::ScenarioText(input.scenario);
  std::fprintf(stderr, "%s\n", text.c_str());
  if (input.seed) std::fprintf(stderr, "seed %u\n", static_cast<unsigned>(*input.seed));
  try {
    if (fuzz::ScenarioText(scenario::ParseScenario(text)) != text)
      Fail("the file reads back as another scenario", input.scenario);
  } catch (const scenario::ScenarioError& error) {
    Fail("the file is refused: " + error.field() + ": " + error.what(), input.scenario);
  }
}

// The threads of this process now, as the system counts them: /proc/self/task holds a folder for
// each, and links to it besides its own two.
int ThreadCount() {
  struct stat task {};
  return stat("/proc/self/task", &task) == 0 ? static_cast<int>(task.st_nlink) - 2 : 0;
}

// A run is over for libFuzzer when the real threads that carried the plug-in's are gone. Each frees
// its start-up state as it leaves, after the simulated thread has ended and the host has gone on: a
// run that returned before that would count more allocations than frees, which libFuzzer takes for a
// leak, running the input again and searching the heap for it. The wait sleeps between looks rather
// than yielding: on a core shared with other work a yield hands the core away for a whole time slice
// each time (measured: five fuzzers on two cores ran this one at a third of the rate).
void AwaitCarriersGone(int fuzzersOwn) {
  const timespec pause{0, 20000};
  while (ThreadCount() > fuzzersOwn) nanosleep(&pause, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The fuzzer's own threads, counted before the first run, when no carrier was there yet.
  static const int fuzzersOwn = ThreadCount();
  std::optional<fuzz::SimulationInput> read;
  try {
    read = fuzz::ReadSimulationInput(data, size);
  } catch (const scenario::ScenarioError& error) {
    // The input's scenarios are meant to be good ones: a refusal is the builder's fault.
    std::fprintf(stderr, "simulation fuzzer: the scenario was refused: %s: %s\n", error.field().c_str(), error.what());
    std::abort();
  }
  const fuzz::SimulationInput& input = *read;
  if (std::getenv("BDAEXT_FUZZ_SHOW") != nullptr) Show(input);
  static const plugin_loader::PluginExports plugin = plugin_loader::LinkedPlugin();

  simtime::RunUntilBlockedPolicy defaultOrder;
  std::optional<simtime::RandomPriorityPolicy> seeded;
  if (input.seed) {
    const auto polls = static_cast<std::uint64_t>(input.scenario.actions.back().timeMs / bdaext::kRemotePollPeriodMs);
    seeded.emplace(*input.seed, kPointsAtCreation + kPointsPerPoll * polls);
  }
  run::RunRequest request;
  request.scenario = &input.scenario;
  request.plugin = &plugin;
  request.policy = seeded ? static_cast<simtime::SchedulePolicy*>(&*seeded) : &defaultOrder;
  request.onHang = [&input](const std::string& sentence) { Fail(sentence, input.scenario); };
  tools::Recording done;
  request.done = &done;
  tools::Trace quiet(tools::Trace::LineSink{}, tools::Trace::Format::Text);
  const run::RunResult result = run::RunOnce(request, quiet);
  AwaitCarriersGone(fuzzersOwn);
  if (result.failure) Fail(result.sentence(), input.scenario);
  const std::string broken = fuzz::BrokenInvariant(done);
  if (!broken.empty()) Fail(broken, input.scenario);
  return 0;
}
