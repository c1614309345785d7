// bdaext-sim's help lists each code the simulator ends with, from the one exit-code table.
#include <gtest/gtest.h>

#include "tests/support/help_codes.h"
#include "tools/sim/options.h"

namespace {

TEST(SimulatorHelp, ListsTheExitCodes) {
  tests_support::ExpectHelpListsExitCodes(tools::Tool::Simulator, sim::UsageText());
}

}  // namespace
