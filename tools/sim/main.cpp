// bdaext-sim: plays the host application and the vendor's tuner around the plug-in, from a scenario
// file or a recording, and prints what the driver receives and what the host is told.
//   bdaext-sim [--json] [--check] [--real-time] [--schedules N] [--seed S] [--dll PATH] SCENARIO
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

#include "platform_access.h"
#include "run.h"
#include "scenario.h"
#include "schedules.h"
#include "simulation.h"
#include "tools/clock/random_priority_policy.h"
#include "tools/trace/trace.h"

namespace {

using sim::kExitBadInput;
using sim::kExitNoPlugin;
using sim::kExitRan;

int Usage() {
  std::fprintf(
      stderr,
      "usage: bdaext-sim [--json] [--check] [--real-time] [--schedules N] [--seed S] [--dll PATH] SCENARIO\n"
      "  --json         write the events as JSON lines instead of the text trace\n"
      "  --check        replay a recording and compare what the plug-in does with what it recorded\n"
      "  --real-time    run on the machine's clock, the threads as the machine runs them (default:\n"
      "                 simulated time, one thread at a time, the same output on every run)\n"
      "  --schedules N  run N times (1 to 1000000), each in another seeded order of the threads, and\n"
      "                 stop at the first run that fails, naming its seed\n"
      "  --seed S       alone: replay the run of seed S (0 to 4294967295), trace and all; with\n"
      "                 --schedules: the first run's seed (default 1)\n"
      "  --dll PATH     the plug-in DLL to load (Windows build; default BdaExtOrlisk.dll beside the program)\n");
  return kExitBadInput;
}

// A whole decimal number from `lowest` to `highest`, or none.
std::optional<std::uint64_t> ParseCount(const std::string& text, std::uint64_t lowest, std::uint64_t highest) {
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
    if (value > (highest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value < lowest) return std::nullopt;
  return value;
}

int BadOption(const std::string& sentence) {
  std::fprintf(stderr, "bdaext-sim: %s\n", sentence.c_str());
  return kExitBadInput;
}

}  // namespace

int main(int argc, char** argv) {
  bool json = false;
  bool check = false;
  bool realTime = false;
  std::optional<std::uint64_t> schedules;
  std::optional<std::uint64_t> seed;
  std::string dll;
  std::string path;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--json") {
      json = true;
    } else if (argument == "--check") {
      check = true;
    } else if (argument == "--real-time") {
      realTime = true;
    } else if (argument == "--schedules" || argument == "--seed") {
      if (i + 1 >= argc) return BadOption(argument + " needs a value");
      const std::string value = argv[++i];
      if (argument == "--schedules") {
        schedules = ParseCount(value, 1, sim::kMostSchedules);
        if (!schedules) {
          return BadOption("--schedules takes a number of runs from 1 to " + std::to_string(sim::kMostSchedules) +
                           ", not \"" + value + "\"");
        }
      } else {
        seed = ParseCount(value, 0, sim::kLargestSeed);
        if (!seed) {
          return BadOption("--seed takes a seed from 0 to " + std::to_string(sim::kLargestSeed) + ", not \"" + value +
                           "\"");
        }
      }
    } else if (argument == "--dll" && i + 1 < argc) {
      dll = argv[++i];
    } else if (argument == "--help" || argument == "-h") {
      Usage();
      return kExitRan;
    } else if (!argument.empty() && argument[0] == '-') {
      std::fprintf(stderr, "bdaext-sim: unknown option %s\n", argument.c_str());
      return Usage();
    } else if (path.empty()) {
      path = argument;
    } else {
      return Usage();
    }
  }
  if (path.empty()) return Usage();
  if (realTime && (schedules || seed)) {
    return BadOption("--schedules and --seed choose orders of simulated time, which --real-time does not use");
  }
  if (schedules && seed && *seed + (*schedules - 1) > sim::kLargestSeed) {
    return BadOption("--schedules " + std::to_string(*schedules) + " from --seed " + std::to_string(*seed) +
                     " would take seeds past " + std::to_string(sim::kLargestSeed));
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
  std::optional<sim::PluginExports> plugin = sim::LoadPlugin(dll, reason);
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
  if (schedules) return sim::RunSchedules(request, seed.value_or(sim::kFirstSeed), *schedules, format);

  std::unique_ptr<simtime::RandomPriorityPolicy> seeded;
  if (seed) seeded = std::make_unique<simtime::RandomPriorityPolicy>(*seed, sim::DefaultOrderPoints(request));
  if (!realTime) {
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
  sim::SetCrashSentence("bdaext-sim: " + path + ": the plug-in crashed" +
                        (seed ? " (seed " + std::to_string(*seed) + ")" : std::string()));
  const sim::RunResult result = sim::RunOnce(request, trace);
  sim::SetCrashSentence("");
  if (result.code != kExitRan && result.code != sim::kExitLeak) {
    std::fflush(stdout);
    if (result.code == kExitNoPlugin) {
      std::fprintf(stderr, "bdaext-sim: %s\n", result.failure.c_str());
    } else {
      std::fprintf(stderr, "bdaext-sim: %s: %s\n", path.c_str(), result.failure.c_str());
    }
  }
  return result.code;
}
