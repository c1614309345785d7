// Reading bdaext-sim's command line. An option given twice is refused rather than one of the two
// quietly winning, and --dll takes the next argument only when it is not an option itself, so that
// "--dll --check FILE" names the missing path instead of loading a DLL called "--check".
#include "options.h"

#include <set>
#include <string>

namespace sim {

// The limits and the default seed are typed into this text by hand, so a change to kMostSchedules,
// kLargestSeed or kFirstSeed must be repeated here.
const char* UsageText() {
  return "usage: bdaext-sim [--json] [--check] [--real-time] [--schedules N] [--seed S] [--timeline FILE.html]\n"
         "                  [--dll PATH] SCENARIO\n"
         "  --json                write the events as JSON lines instead of the text trace\n"
         "  --check               replay a recording and compare what the plug-in does with what it recorded\n"
         "  --real-time           run on the machine's clock, the threads as the machine runs them (default:\n"
         "                        simulated time, one thread at a time, the same output on every run)\n"
         "  --schedules N         run N times (1 to 1000000), each in another seeded order of the threads,\n"
         "                        and stop at the first run that fails, naming its seed\n"
         "  --seed S              alone: replay the run of seed S (0 to 4294967295), trace and all; with\n"
         "                        --schedules: the first run's seed (default 1)\n"
         "  --timeline FILE.html  also draw the run as a page that opens in any browser\n"
         "  --dll PATH            the plug-in DLL to load (Windows build; default BdaExtOrlisk.dll beside the "
         "program)\n";
}

namespace {

// A whole decimal number from `lowest` to `highest`, or none.
std::optional<std::uint64_t> ParseCount(const std::string& text, std::uint64_t lowest, std::uint64_t highest) {
  // Without the test for empty text the loop would not run and the result would be 0, which --seed
  // accepts. Twenty digits are enough for the largest 64-bit number; leading zeros count towards
  // them.
  if (text.empty() || text.size() > 20) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, so that value never passes `highest` or wraps. With highest
    // 1000000 and value 100000, the digit 0 passes (100000 > 100000 is false) and the digit 1 is
    // refused (100000 > 99999). `highest` must be at least 9, or the subtraction could wrap.
    if (value > (highest - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // The lower bound can only be judged on the whole number, since the first digits of a good one
  // may lie below it.
  if (value < lowest) return std::nullopt;
  return value;
}

// The orders' options together: a real-time run has no orders, and the seeds must stay in range.
bool CheckOrders(const Options& options, std::string& error) {
  // This asks whether the options were given, not what they hold, so --seed 0 counts too.
  if (options.realTime && (options.schedules || options.seed)) {
    error = "--schedules and --seed choose orders of simulated time, which --real-time does not use";
    return false;
  }
  if (options.schedules && !options.timeline.empty()) {
    error = "--timeline draws one run: draw a failing run of --schedules with --seed alone";
    return false;
  }
  // N runs end at seed + N - 1: from 4294967295 one run fits and two do not. ParseCount has kept N
  // at 1 or more, so the subtraction cannot wrap. Without --seed the runs start at kFirstSeed and
  // stay in range even for kMostSchedules.
  if (options.schedules && options.seed && *options.seed + (*options.schedules - 1) > kLargestSeed) {
    error = "--schedules " + std::to_string(*options.schedules) + " from --seed " + std::to_string(*options.seed) +
            " would take seeds past " + std::to_string(kLargestSeed);
    return false;
  }
  return true;
}

}  // namespace

// Reads from left to right and stops at the first fault. Rules that join several options wait
// until after the loop, because options may come in any order.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  std::set<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" is no option and ends up as the scenario's path.
    const bool option = argument.size() > 1 && argument[0] == '-';
    // Compared by spelling, so --help and -h may stand together. Values are skipped below and
    // never enter the set.
    if (option && !given.insert(argument).second) {
      error = argument + " is given twice";
      return std::nullopt;
    }
    if (argument == "--json") {
      options.json = true;
    } else if (argument == "--check") {
      options.check = true;
    } else if (argument == "--real-time") {
      options.realTime = true;
    } else if (argument == "--schedules" || argument == "--seed") {
      // The value is taken whatever it looks like, so that "--seed -1" is named as out of range.
      if (i + 1 == arguments.size()) {
        error = argument + " needs a value";
        return std::nullopt;
      }
      const std::string& value = arguments[++i];
      if (argument == "--schedules") {
        options.schedules = ParseCount(value, 1, kMostSchedules);
        if (!options.schedules) {
          error = "--schedules takes a number of runs from 1 to " + std::to_string(kMostSchedules) + ", not \"" +
                  value + "\"";
          return std::nullopt;
        }
      } else {
        options.seed = ParseCount(value, 0, kLargestSeed);
        if (!options.seed) {
          error = "--seed takes a seed from 0 to " + std::to_string(kLargestSeed) + ", not \"" + value + "\"";
          return std::nullopt;
        }
      }
    } else if (argument == "--dll") {
      // The order matters: each test makes the next index valid. An empty path is refused because
      // an empty `dll` means the default plug-in.
      if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
        error = "--dll needs the path of a plug-in DLL";
        return std::nullopt;
      }
      options.dll = arguments[++i];
    } else if (argument == "--timeline") {
      // An empty path would otherwise pass for no timeline at all.
      if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
        error = "--timeline needs the path of the page to write";
        return std::nullopt;
      }
      options.timeline = arguments[++i];
    } else if (argument == "--help" || argument == "-h") {
      // Reading goes on, so a fault elsewhere on the line still wins over the help.
      options.help = true;
    } else if (option) {
      error = "unknown option " + argument;
      return std::nullopt;
    } else if (argument.empty()) {
      // An empty `scenario` means none seen yet, which the next branch and the test after the loop
      // rely on.
      error = "the scenario's path is empty";
      return std::nullopt;
    } else if (!options.scenario.empty()) {
      error = "one scenario at a time: " + options.scenario + " and " + argument;
      return std::nullopt;
    } else {
      options.scenario = argument;
    }
  }
  if (!options.help && options.scenario.empty()) {
    error = "no scenario given";
    return std::nullopt;
  }
  if (!CheckOrders(options, error)) return std::nullopt;
  return options;
}

}  // namespace sim
