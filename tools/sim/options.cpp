// Reading bdaext-sim's command line: the options declared once (tools/command_line), then what they
// mean together.
#include "options.h"

#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/plugin_loader/plugin_exports.h"

namespace sim {
namespace {

// The options' storage while they are read, and their declarations.
struct Declared {
  Options options;
  std::optional<std::string> dll;
  std::optional<std::string> timeline;
  std::vector<std::string> scenarios;
  tools::CommandLine line{kProgramName,
                          "Plays the host application and the vendor's tuner around the plug-in, from a scenario or a\n"
                          "recording, and prints what the driver receives and what the host is told.",
                          "", tools::Tool::Simulator, kExitCodesWidth};

  Declared() {
    line.Flag("-h,--help", options.help, "show this help");
    line.Flag("--version", options.version, "show the simulator's version");
    line.Flag("--json", options.json, "write the events as JSON lines instead of the text trace");
    line.Flag("--check", options.check, "replay a recording and compare what the plug-in does with what it recorded");
    line.Flag("--real-time", options.realTime,
              "run on the machine's clock, the threads as the machine runs them (default:\n"
              "simulated time, one thread at a time, the same output on every run)");
    line.Number("--schedules", "N", options.schedules, 1, kMostSchedules,
                "run N times (1 to " + std::to_string(kMostSchedules) +
                    "), each in another seeded order of the threads,\nand stop at the first run that fails, naming "
                    "its seed",
                [](const std::string& name, const std::string& value) {
                  return name + " takes a number of runs from 1 to " + std::to_string(kMostSchedules) + ", not \"" +
                         value + "\"";
                });
    line.Number("--seed", "S", options.seed, 0, kLargestSeed,
                "alone: replay the run of seed S (0 to " + std::to_string(kLargestSeed) +
                    "), trace and all; with\n--schedules: the first run's seed (default 1)",
                [](const std::string& name, const std::string& value) {
                  return name + " takes a seed from 0 to " + std::to_string(kLargestSeed) + ", not \"" + value + "\"";
                });
    const std::string timelineMissing = "--timeline needs the path of the page to write";
    line.Text("--timeline", "FILE.html", timeline, "also draw the run as a page that opens in any browser",
              timelineMissing);
    line.MissingValue("--timeline", timelineMissing);
    const std::string dllMissing = "--dll needs the path of a plug-in DLL";
    line.Text("--dll", "PATH", dll,
              std::string("the plug-in DLL to load (Windows build; default ") + plugin_loader::kPluginFileName +
                  " beside the program)",
              dllMissing);
    line.MissingValue("--dll", dllMissing);
    line.Operands("SCENARIO", scenarios, "the scenario or recording to run");
  }
};

[[noreturn]] void Refuse(const std::string& sentence) { throw tools::ToolError(tools::kExitBadInput, sentence); }

// The orders' options together: a real-time run has no orders, and the seeds must stay in range.
void CheckOrders(const Options& options) {
  if (options.realTime && (options.schedules || options.seed)) {
    Refuse("--schedules and --seed choose orders of simulated time, which --real-time does not use");
  }
  if (options.schedules && !options.timeline.empty()) {
    Refuse("--timeline draws one run: draw a failing run of --schedules with --seed alone");
  }
  if (options.schedules && options.seed && *options.seed + (*options.schedules - 1) > kLargestSeed) {
    Refuse("--schedules " + std::to_string(*options.schedules) + " from --seed " + std::to_string(*options.seed) +
           " would take seeds past " + std::to_string(kLargestSeed));
  }
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& arguments) {
  Declared declared;
  declared.line.Parse(arguments);
  Options options = declared.options;
  options.dll = declared.dll.value_or("");
  options.timeline = declared.timeline.value_or("");
  for (const std::string& scenario : declared.scenarios) {
    if (scenario.empty()) Refuse("the scenario's path is empty");
    if (!options.scenario.empty()) Refuse("one scenario at a time: " + options.scenario + " and " + scenario);
    options.scenario = scenario;
  }
  if (!options.help && !options.version && options.scenario.empty()) Refuse("no scenario given");
  CheckOrders(options);
  return options;
}

std::string UsageText() { return Declared().line.Help(); }

}  // namespace sim
