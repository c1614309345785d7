// Reading bdaext-sim's command line: the options declared once (tools/command_line), then what they
// mean together.
#include "options.h"

#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/orders/histogram.h"
#include "tools/orders/order_text.h"
#include "tools/plugin_loader/plugin_exports.h"

namespace sim {
namespace {

// Main() catches the ToolError around ParseOptions, says the sentence and prints the usage after
// it. Since this never returns, the callers' checks need no else branch: the code after a refusal
// may rely on the condition refused.
[[noreturn]] void Refuse(const std::string& sentence) { throw tools::ToolError(tools::kExitBadInput, sentence); }

// Unsigned, to match the range Number() takes and the optional it fills.
constexpr std::uint64_t kMostPreemptions = static_cast<std::uint64_t>(orders::kMostPreemptions);

// Shared by ReadSchedules, for a value it cannot use, and by the declaration of --schedules, which
// passes an empty value.
std::string SchedulesRefused(const std::string& value) {
  return "--schedules takes a number of runs from 1 to " + std::to_string(kMostSchedules) + " or \"" + kEveryOrder +
         "\", not \"" + value + "\"";
}

// --schedules N or all, with the sentences of a number refused that the other numbers have.
void ReadSchedules(const std::string& text, Options& options) {
  // The word leaves `schedules` empty, so at most one of `schedules` and `everyOrder` is ever set;
  // CheckOrders and Run test the two separately and rely on that.
  if (text == kEveryOrder) {
    options.everyOrder = true;
    return;
  }
  options.schedules = tools::CommandLine::ParseNumber(text, 1, kMostSchedules);
  if (options.schedules) return;
  // Tells a number beyond 64 bits from other unusable text. "99999999999999999999" is all digits
  // but does not fit, so it is called too large; "0" and "2000000" fit in 64 bits and "12x" is not
  // all digits, so these get the general sentence with the range.
  const bool digits = !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
  if (digits && !tools::CommandLine::ParseNumber(text, 0, UINT64_MAX)) {
    Refuse("--schedules " + text + " is too large: --schedules takes at most " + std::to_string(kMostSchedules));
  }
  Refuse(SchedulesRefused(text));
}

// The options' storage while they are read, and their declarations.
struct Declared {
  // The declarations in the constructor bind `line` to these fields, so the object has to stay
  // where it is until Parse() has filled them; a copy's `line` would still refer to the original's
  // fields.
  Options options;
  // Kept as optionals outside Options, where a default or an empty string stands for an option not
  // given; CheckOrders needs that difference for --preemptions and --max-orders.
  std::optional<std::string> dll;
  std::optional<std::string> timeline;
  std::optional<std::string> schedules;
  std::optional<std::string> order;
  std::optional<std::uint64_t> preemptions;
  std::optional<std::uint64_t> mostOrders;
  // A list although one scenario is allowed, so that ParseOptions can refuse a second one with a
  // sentence naming both.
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
    // Taken as text because the value is a number or a word; ReadSchedules tells them apart after
    // Parse().
    line.Text("--schedules", "N|all", schedules,
              "run N times (1 to " + std::to_string(kMostSchedules) +
                  "), each in another seeded order of the threads,\nand stop at the first run that fails, naming its "
                  "seed; all: every order with\nat most --preemptions K, equivalent ones tried once, and stop at "
                  "the first that\nfails, naming it for --order",
              SchedulesRefused(""));
    line.Number("--preemptions", "K", preemptions, 0, kMostPreemptions,
                "with --schedules all: the most times an order makes a thread that could go on\nwait for another (0 "
                "to " +
                    std::to_string(kMostPreemptions) + ", default " + std::to_string(kDefaultPreemptions) + ")",
                [](const std::string& name, const std::string& value) {
                  return name + " takes a number of preemptions from 0 to " + std::to_string(kMostPreemptions) +
                         ", not \"" + value + "\"";
                });
    line.Number("--max-orders", "N", mostOrders, 1, kLargestMostOrders,
                "with --schedules all: stop, unfinished, after N runs (1 to " + std::to_string(kLargestMostOrders) +
                    ", default\n" + std::to_string(kDefaultMostOrders) + ")",
                [](const std::string& name, const std::string& value) {
                  return name + " takes a number of runs from 1 to " + std::to_string(kLargestMostOrders) + ", not \"" +
                         value + "\"";
                });
    line.Text("--order", "TEXT", order, "replay the one order TEXT that --schedules all names (trace, page and all)",
              "--order needs an order, such as 12:2,40:1 or default");
    line.MissingValue("--order", "--order needs an order, such as 12:2,40:1 or default");
    // Goes straight into Options, whose field is already optional: an absent seed stays absent,
    // and Run() then starts --schedules at kFirstSeed.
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

// The orders' options together: a real-time run has no orders, and the seeds must stay in range.
void CheckOrders(const Options& options, const Declared& declared) {
  // When --order is given together with the others, the sentence names --order alone.
  if (options.realTime && (options.schedules || options.everyOrder || options.seed || options.order)) {
    Refuse(std::string(options.order ? "--order chooses an order" : "--schedules and --seed choose orders") +
           " of simulated time, which --real-time does not use");
  }
  if (options.schedules && !options.timeline.empty()) {
    Refuse("--timeline draws one run: draw a failing run of --schedules with --seed alone");
  }
  if (options.everyOrder && !options.timeline.empty()) {
    Refuse("--timeline draws one run: draw a failing order of --schedules all with --order alone");
  }
  if (options.everyOrder && options.seed) {
    Refuse("--seed chooses seeded orders, and --schedules all tries every order: give one or the other");
  }
  // Looks at what was declared, not at `options`, whose numbers already hold their defaults:
  // --preemptions 2 without --schedules all is refused even though 2 is the default.
  if (!options.everyOrder && (declared.preemptions || declared.mostOrders)) {
    Refuse(std::string(declared.preemptions ? "--preemptions" : "--max-orders") +
           " bounds the orders of --schedules all, which this command line does not ask for");
  }
  if (options.order && (options.schedules || options.everyOrder || options.seed)) {
    Refuse("--order replays one order alone: give it without --schedules and --seed");
  }
  // N runs use the seeds S to S + N - 1. From seed 4294967295 one run is accepted, while two would
  // need 4294967296 and are refused. Both numbers are already within their ranges, so the sum
  // cannot overflow 64 bits. Without --seed no check is needed: the seeds then end at 1000000 at
  // most.
  if (options.schedules && options.seed && *options.seed + (*options.schedules - 1) > kLargestSeed) {
    Refuse("--schedules " + std::to_string(*options.schedules) + " from --seed " + std::to_string(*options.seed) +
           " would take seeds past " + std::to_string(kLargestSeed));
  }
}

}  // namespace

// Works in three steps: Parse() fills the storage, the raw values are turned into Options, and
// CheckOrders judges the combination last, when --schedules has been read and the timeline's path
// is in place.
Options ParseOptions(const std::vector<std::string>& arguments) {
  Declared declared;
  declared.line.Parse(arguments);
  Options options = declared.options;
  // Empty stands for not given from here on; LoadPlugin takes an empty path as the default
  // plug-in.
  options.dll = declared.dll.value_or("");
  options.timeline = declared.timeline.value_or("");
  if (declared.schedules) ReadSchedules(*declared.schedules, options);
  options.preemptions = declared.preemptions.value_or(kDefaultPreemptions);
  options.mostOrders = declared.mostOrders.value_or(kDefaultMostOrders);
  // Read as it is given: a malformed order is refused before anything runs.
  if (declared.order) {
    // Called only for the error it throws; the result is dropped, and RunTraced parses the kept
    // text again for the replay.
    orders::ParseOrder(*declared.order);
    options.order = declared.order;
  }
  for (const std::string& scenario : declared.scenarios) {
    // The empty path has to go first: the next check takes a non-empty `options.scenario` as the
    // sign that a scenario was already given, so an empty one would slip past it.
    if (scenario.empty()) Refuse("the scenario's path is empty");
    if (!options.scenario.empty()) Refuse("one scenario at a time: " + options.scenario + " and " + scenario);
    options.scenario = scenario;
  }
  if (!options.help && !options.version && options.scenario.empty()) Refuse("no scenario given");
  CheckOrders(options, declared);
  return options;
}

// Builds fresh declarations and never parses with them, so the help is also available after a
// command line was refused.
std::string UsageText() { return Declared().line.Help(); }

}  // namespace sim
