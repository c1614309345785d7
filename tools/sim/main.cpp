// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told.
//   bdaext-sim [--json] [--check] [--dll PATH] SCENARIO
// Exit codes: 0 the scenario ran (and with --check, the plug-in did as recorded); 1 the plug-in left
// references behind; 2 a bad command line or scenario; 3 the plug-in could not be loaded; 4 --check
// found a difference.
#include <cstdio>
#include <string>
#include <vector>

#include "host.h"
#include "options.h"
#include "platform_access.h"
#include "replay_check.h"
#include "scenario.h"
#include "tools/trace/trace.h"

namespace {

constexpr int kExitRan = 0;
constexpr int kExitLeak = 1;
constexpr int kExitBadInput = 2;
constexpr int kExitNoPlugin = 3;
constexpr int kExitDiffers = 4;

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
  sim::ReplayLog log(trace);
  if (!sim::RunScenario(scenario, *plugin, trace, log)) return kExitLeak;
  if (!check) return kExitRan;
  const sim::CheckResult result = sim::CompareWithRecording(*scenario.recording, log.recording());
  std::fflush(stdout);
  if (result.difference) {
    std::fprintf(stderr, "bdaext-sim: %s: the replay differs %s\n", path.c_str(), result.difference->c_str());
    return kExitDiffers;
  }
  trace.Line(
      "check: " + path + ": the plug-in did as recorded (" + std::to_string(result.compared) + " events compared)",
      {{"event", "check"}, {"agrees", true}, {"compared", result.compared}});
  return kExitRan;
}
