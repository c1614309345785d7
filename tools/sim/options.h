// bdaext-sim's command line: each option once, --dll and --timeline with a path, --schedules and
// --seed with their numbers in range (or --schedules all with --preemptions and --max-orders), --order
// with its text, one scenario.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

// The program's name, as its usage, its version and each of its sentences begin.
inline constexpr const char* kProgramName = "bdaext-sim";
// The column the help's list of exit codes is broken at.
inline constexpr std::size_t kExitCodesWidth = 94;

// The seeds one may give: small enough to type, many more than any number of runs.
inline constexpr std::uint64_t kLargestSeed = 4294967295;
inline constexpr std::uint64_t kFirstSeed = 1;  // of --schedules without --seed
inline constexpr std::uint64_t kMostSchedules = 1000000;
// --schedules all: every order with at most --preemptions K (default 2), in at most --max-orders runs.
inline constexpr const char* kEveryOrder = "all";
inline constexpr std::uint64_t kDefaultPreemptions = 2;
inline constexpr std::uint64_t kDefaultMostOrders = 1000000;
inline constexpr std::uint64_t kLargestMostOrders = 1000000000;

struct Options {
  bool help = false;
  bool version = false;
  bool json = false;
  bool check = false;
  bool realTime = false;
  std::optional<std::uint64_t> schedules;  // --schedules N: N runs in seeded orders
  bool everyOrder = false;                 // --schedules all
  std::uint64_t preemptions = kDefaultPreemptions;
  std::uint64_t mostOrders = kDefaultMostOrders;
  std::optional<std::string> order;   // --order TEXT: the one run in that order
  std::optional<std::uint64_t> seed;  // alone: the one run to replay; with --schedules: the first
  std::string dll;                    // empty: the plug-in beside the program (the Windows build) or linked in
  std::string timeline;               // the page to draw the run on; empty: none
  std::string scenario;
};

// The options from the arguments after the program's name; throws tools::ToolError (kExitBadInput)
// with the sentence for a command line that cannot be carried out.
Options ParseOptions(const std::vector<std::string>& arguments);

// The help, made from the same declarations.
std::string UsageText();

}  // namespace sim
