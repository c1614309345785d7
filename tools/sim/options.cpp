// Reading bdaext-sim's command line. An option given twice is refused rather than one of the two
// quietly winning, and --dll takes the next argument only when it is not an option itself, so that
// "--dll --check FILE" names the missing path instead of loading a DLL called "--check".
#include "options.h"

#include <set>

namespace sim {

const char* UsageText() {
  return "usage: bdaext-sim [--json] [--check] [--real-time] [--timeline FILE.html] [--dll PATH] SCENARIO\n"
         "  --json                write the events as JSON lines instead of the text trace\n"
         "  --check               replay a recording and compare what the plug-in does with what it recorded\n"
         "  --real-time           run on the machine's clock, the threads as the machine runs them (default:\n"
         "                        simulated time, one thread at a time, the same output on every run)\n"
         "  --timeline FILE.html  also draw the run as a page that opens in any browser\n"
         "  --dll PATH            the plug-in DLL to load (Windows build; default BdaExtOrlisk.dll beside the "
         "program)\n";
}

std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error) {
  Options options;
  std::set<std::string> given;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const bool option = argument.size() > 1 && argument[0] == '-';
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
    } else if (argument == "--dll") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
        error = "--dll needs the path of a plug-in DLL";
        return std::nullopt;
      }
      options.dll = arguments[++i];
    } else if (argument == "--timeline") {
      if (i + 1 == arguments.size() || arguments[i + 1].empty() || arguments[i + 1][0] == '-') {
        error = "--timeline needs the path of the page to write";
        return std::nullopt;
      }
      options.timeline = arguments[++i];
    } else if (argument == "--help" || argument == "-h") {
      options.help = true;
    } else if (option) {
      error = "unknown option " + argument;
      return std::nullopt;
    } else if (argument.empty()) {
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
  return options;
}

}  // namespace sim
