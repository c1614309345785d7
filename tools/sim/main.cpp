// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told.
//   bdaext-sim [--json] [--check] [--real-time] [--timeline FILE.html] [--dll PATH] SCENARIO
// Exit codes: 0 the scenario ran (and with --check, the plug-in did as recorded); 1 the plug-in left
// references behind; 2 a bad command line or scenario; 3 the plug-in could not be loaded; 4 --check
// found a difference; 5 the simulation hangs (every thread waits with no time limit) or does not end.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "host.h"
#include "options.h"
#include "platform_access.h"
#include "replay_check.h"
#include "scenario.h"
#include "simulation.h"
#include "tools/timeline/page_file.h"
#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace {

constexpr int kExitRan = 0;
constexpr int kExitLeak = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitNoPlugin = 3;
constexpr int kExitDiffers = 4;
constexpr int kExitHangs = 5;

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
  const std::string& timelinePath = options->timeline;
  if (!timelinePath.empty() && !tools::CheckPageFile(timelinePath, error)) {
    std::fprintf(stderr, "bdaext-sim: %s\n", error.c_str());
    return kExitBadInput;
  }
  const bool realTime = options->realTime;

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

  tools::Trace trace(stdout, json ? tools::Trace::Format::Json : tools::Trace::Format::Text);
  if (!json && !scenario.description.empty()) std::printf("# %s\n", scenario.description.c_str());
  tools::Timeline timeline;
  timeline.SetTitle(scenario.description.empty() ? path : scenario.description);
  if (!timelinePath.empty()) trace.Observe(&timeline);
  // The page is written however the run ends; a page that cannot be written after all is the
  // command line's fault, as when it was tried.
  auto finish = [&](int code) {
    trace.Observe(nullptr);
    if (timelinePath.empty() || tools::WritePageFile(timelinePath, timeline.Html(), error)) return code;
    std::fprintf(stderr, "bdaext-sim: %s\n", error.c_str());
    return kExitBadInput;
  };
  std::unique_ptr<sim::Simulation> simulation;
  if (!realTime) {
    simulation = std::make_unique<sim::Simulation>(sim::DefaultPolicy(), [&](const std::string& sentence) {
      std::fflush(stdout);
      std::fprintf(stderr, "bdaext-sim: %s: %s\n", path.c_str(), sentence.c_str());
      std::fflush(stderr);
      // Every thread of the run is blocked, so the page can be taken as it stands. The plug-in's
      // threads are stuck where the sentence says: nothing may wait for them.
      std::_Exit(finish(kExitHangs) == kExitHangs ? kExitHangs : kExitBadInput);
    });
    if (!simulation->Start(reason)) {
      std::fprintf(stderr, "bdaext-sim: %s\n", reason.c_str());
      return kExitNoPlugin;
    }
    trace.SetClock([&simulation] { return simulation->NowMs(); });
  }
  sim::ReplayLog log(trace, simulation.get());
  if (!sim::RunScenario(scenario, *plugin, trace, log, simulation.get())) return finish(kExitLeak);
  if (!check) return finish(kExitRan);
  const sim::CheckResult result = sim::CompareWithRecording(*scenario.recording, log.recording(), log.waits());
  std::fflush(stdout);
  if (result.difference) {
    const std::string sentence = "bdaext-sim: " + path + ": the replay differs " + *result.difference;
    std::fprintf(stderr, "%s\n", sentence.c_str());
    timeline.SetDifference({result.differenceMs, sentence});
    return finish(kExitDiffers);
  }
  trace.Line(
      "check: " + path + ": the plug-in did as recorded (" + std::to_string(result.compared) + " events compared)",
      {{"event", "check"}, {"agrees", true}, {"compared", result.compared}});
  return finish(kExitRan);
}
