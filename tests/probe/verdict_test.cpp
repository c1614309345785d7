// What the verdict says of remote polls the driver answered with fewer bytes than the value holds:
// how many, and what the plug-in made of them (no key where no code was written, a key where the
// code was there).
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "probe_fixture.h"
#include "tests/support/uneven_reads.h"

namespace {

using probe_test::CapturedTrace;
using probe_test::FakeTuner;
using probe_test::Road;

struct Case {
  const char* name;
  Road road;
  std::vector<fakes::RemoteReport> reports;
  const char* clause;  // a regular expression for the verdict's clause on the short polls
  int withKey;
};

TEST(ProbeVerdict, SaysWhatThePluginMadeOfShortPolls) {
  const std::unique_ptr<probe_hooks::ProbedPlugin> plugin = probe_test::LoadShipped();
  ASSERT_TRUE(plugin);
  const std::string answered =
      "the driver answered [0-9]+ of its [0-9]+ remote polls S_OK with fewer bytes than the "
      "value holds";
  const Case cases[] = {
      // The first word only, and nothing at all: the preset no-key code stays.
      {"pin road, no code written", Road::PinA, fakes::UnevenReads(Road::PinA),
       ", which the plug-in took for no key, as they wrote no key code;", 0},
      // Six of the eight bytes: the low half of the code over the preset, a key.
      {"pin road, a part of the code written",
       Road::PinB,
       {{S_OK, fakes::kVolumeUpKey, 6}, {S_OK, 0xFFFF}},
       ", which the plug-in took for a key by the code left in the value;",
       1},
      // Two bytes of a key over the filter road's preset, and empty reads after the script.
      {"filter road, both", Road::Filter, fakes::UnevenReads(Road::Filter),
       ": the plug-in took [0-9]+ of them for no key, as they wrote no key code, and 1 for a key by the code left "
       "in the value;",
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeTuner tuner(c.road);
    if (c.road == Road::Filter) {
      tuner.driver().ScriptRemoteReports(c.reports);
    } else {
      tuner.propertySet().ScriptRemote(c.reports);
    }
    probe_run::HostActions actions;
    actions.remote = std::chrono::milliseconds(700);
    CapturedTrace captured;
    captured.trace().Start();
    const probe_verdict::TunerResult result =
        probe_run::ProbeTuner(*plugin, tuner.filter(), actions, "tuner 0", captured.trace());
    EXPECT_TRUE(std::regex_search(result.verdict, std::regex(answered + c.clause))) << result.verdict;
    EXPECT_EQ(c.withKey, result.observations.shortPollsWithKey);
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

}  // namespace
