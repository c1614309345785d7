// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told.
//   bdaext-sim [--json] [--check] [--real-time] [--schedules N] [--seed S] [--timeline FILE.html]
//              [--dll PATH] SCENARIO
// Exit codes: 0 the scenario ran (and with --check, the plug-in did as recorded); 1 the plug-in left
// references behind or made a request of the driver after its destruction returned; 2 a bad command
// line or scenario; 3 the plug-in could not be loaded; 4 --check found a difference; 5 the
// simulation hangs (every thread waits with no time limit) or does not end. With --schedules, the
// code of the first run that fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "options.h"
#include "platform_access.h"
#include "run.h"
#include "scenario.h"
#include "schedules.h"
#include "simulation.h"
#include "tools/clock/random_priority_policy.h"
#include "tools/timeline/page_file.h"
#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace {

using sim::kExitBadInput;
using sim::kExitNoPlugin;
using sim::kExitRan;

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  const std::optional<sim::Options> options = sim::ParseOptions(std::vector<std::string>(argv + 1, argv + argc), error);
  if (!options) {
    std::fprintf(stderr, "bdaext-sim: %s\n%s", error.c_str(), sim::UsageText());
    return kExitBadInput;
  }
  if (options->help) {
    std::fputs(sim::UsageText(), stdout);
    return kExitRan;
  }
  const std::string& path = options->scenario;
  const bool json = options->json;
  const bool check = options->check;
  const std::optional<std::uint64_t>& seed = options->seed;
  const std::string& timelinePath = options->timeline;
  if (!timelinePath.empty() && !tools::CheckPageFile(timelinePath, error)) {
    std::fprintf(stderr, "bdaext-sim: %s\n", error.c_str());
    return kExitBadInput;
  }

  sim::Scenario scenario;
  try {
    scenario = sim::LoadScenario(path);
  } catch (const sim::ScenarioError& error) {
    if (error.field().empty()) {
      std::fprintf(stderr, "bdaext-sim: %s: %s\n", path.c_str(), error.what());
    } else {
      std::fprintf(stderr, "bdaext-sim: %s: %s: %s\n", path.c_str(), error.field().c_str(), error.what());
    }
    return kExitBadInput;
  }
  if (check && !scenario.recording) {
    std::fprintf(stderr, "bdaext-sim: %s: --check needs a recording (a scenario with a \"version\")\n", path.c_str());
    return kExitBadInput;
  }

  std::string reason;
  std::optional<sim::PluginExports> plugin = sim::LoadPlugin(options->dll, reason);
  if (!plugin) {
    std::fprintf(stderr, "bdaext-sim: %s\n", reason.c_str());
    return kExitNoPlugin;
  }

  const tools::Trace::Format format = json ? tools::Trace::Format::Json : tools::Trace::Format::Text;
  sim::RunRequest request;
  request.scenario = &scenario;
  request.plugin = &*plugin;
  request.path = path;
  request.check = check;
  if (options->schedules)
    return sim::RunSchedules(request, seed.value_or(sim::kFirstSeed), *options->schedules, format);

  std::unique_ptr<simtime::RandomPriorityPolicy> seeded;
  if (seed) seeded = std::make_unique<simtime::RandomPriorityPolicy>(*seed, sim::DefaultOrderPoints(request));
  if (!options->realTime) {
    request.policy = seeded ? static_cast<simtime::SchedulePolicy*>(seeded.get()) : &sim::DefaultPolicy();
    request.onHang = [&path](const std::string& sentence) {
      std::fflush(stdout);
      std::fprintf(stderr, "bdaext-sim: %s: %s\n", path.c_str(), sentence.c_str());
      std::fflush(stderr);
      // The plug-in's threads are stuck where the sentence says: nothing may wait for them.
      std::_Exit(sim::kExitHangs);
    };
  }
  tools::Trace trace(stdout, format);
  if (!json && !scenario.description.empty()) std::printf("# %s\n", scenario.description.c_str());
  tools::Timeline timeline;
  timeline.SetTitle(scenario.description.empty() ? path : scenario.description);
  if (!timelinePath.empty()) trace.Observe(&timeline);
  // The page is written however the run ends (but for a hang, which ends the process at once); a
  // page that cannot be written after all is the command line's fault, as when it was tried.
  auto finish = [&](int code) {
    trace.Observe(nullptr);
    if (timelinePath.empty() || tools::WritePageFile(timelinePath, timeline.Html(), error)) return code;
    std::fprintf(stderr, "bdaext-sim: %s\n", error.c_str());
    return kExitBadInput;
  };
  sim::SetCrashSentence("bdaext-sim: " + path + ": the plug-in crashed" +
                        (seed ? " (seed " + std::to_string(*seed) + ")" : std::string()));
  const sim::RunResult result = sim::RunOnce(request, trace);
  sim::SetCrashSentence("");
  // Every failure has its sentence on stderr; a plug-in that left references behind (exit 1) has
  // it in the trace's error line too.
  if (result.code != kExitRan) {
    std::fflush(stdout);
    if (result.code == kExitNoPlugin) {
      std::fprintf(stderr, "bdaext-sim: %s\n", result.failure.c_str());
    } else {
      const std::string sentence = "bdaext-sim: " + path + ": " + result.failure;
      std::fprintf(stderr, "%s\n", sentence.c_str());
      if (result.code == sim::kExitDiffers) timeline.SetDifference({result.differenceMs, sentence});
    }
  }
  return finish(result.code);
}
