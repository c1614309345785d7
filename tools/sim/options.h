// bdaext-sim's command line: each option once, --dll with a path, one scenario.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sim {

struct Options {
  bool help = false;
  bool json = false;
  bool check = false;
  bool realTime = false;  // the machine's clock instead of simulated time
  std::string dll;        // empty: the plug-in beside the program (the Windows build) or linked in
  std::string timeline;   // the page to draw the run on; empty: none
  std::string scenario;
};

// The options from the arguments after the program's name; none, with a sentence in `error`, for a
// command line that cannot be carried out.
std::optional<Options> ParseOptions(const std::vector<std::string>& arguments, std::string& error);

const char* UsageText();

}  // namespace sim
