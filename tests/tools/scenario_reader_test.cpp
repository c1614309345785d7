// The scenario reader at the edges of its ranges: each value just inside a range is taken and reads
// back as given (the values just outside are refused in tests/sim/error_cases.sh, by the simulator
// itself), and the remote's presses play in time order however they are listed.
#include <gtest/gtest.h>

#include <functional>

#include "tools/scenario/scenario.h"

namespace scenario {
namespace {

struct Case {
  std::string text;  // the scenario
  std::function<std::int64_t(const Scenario&)> read;
  std::int64_t want;
};

constexpr const char* kPin = R"({"device": {"road": "pin-a"}, )";

std::string Diseqc(const std::string& keys) {
  return std::string(kPin) + R"("host": {"actions": [{"time": 0, "do": "diseqc", )" + keys + "}]}}";
}

std::int64_t FirstCount(const Scenario& s) { return s.actions[0].count; }
std::int64_t FirstPause(const Scenario& s) { return s.actions[0].pauseMs; }
std::int64_t FirstLength(const Scenario& s) { return s.actions[0].length; }
std::int64_t LastByte(const Scenario& s) { return s.actions[0].bytes.back(); }
std::int64_t ByteCount(const Scenario& s) { return static_cast<std::int64_t>(s.actions[0].bytes.size()); }
std::int64_t FirstTime(const Scenario& s) { return static_cast<std::int64_t>(s.actions[0].timeMs); }
std::int64_t FirstPoll(const Scenario& s) { return static_cast<std::uint32_t>(s.remote.polls[0].code); }
std::int64_t FirstPressHeld(const Scenario& s) { return static_cast<std::int64_t>(s.remote.presses[0].heldMs); }
std::int64_t FailEvery(const Scenario& s) { return s.faults.failEvery; }

// A day's polls, one every 100 ms: the most a scenario may hold.
std::string DayOfPolls() {
  std::string polls = R"("none")";
  for (int i = 1; i < 864000; ++i) polls += R"(,"none")";
  return polls;
}

TEST(ScenarioReader, EachRangeTakesItsEdges) {
  const std::string remote = std::string(kPin) + R"("remote": )";
  const std::string filter = R"({"device": {"road": "filter", )";
  const Case cases[] = {
      {Diseqc(R"("bytes": [224], "count": 0)"), FirstCount, 0},
      {Diseqc(R"("bytes": [224], "count": 1000)"), FirstCount, 1000},
      {Diseqc(R"("bytes": [224], "pauseMs": 0)"), FirstPause, 0},
      {Diseqc(R"("bytes": [224], "pauseMs": 10000)"), FirstPause, 10000},
      {Diseqc(R"("bytes": [224], "length": -1000)"), FirstLength, -1000},
      {Diseqc(R"("bytes": [224], "length": 1000)"), FirstLength, 1000},
      {Diseqc(R"("bytes": [224, 0])"), LastByte, 0},
      {Diseqc(R"("bytes": [224, "0xFF"])"), LastByte, 255},
      {Diseqc(R"("bytes": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12])"), ByteCount, 12},
      {std::string(kPin) + R"("host": {"actions": [{"time": 86400000, "do": "getInfo"}]}})", FirstTime, 86400000},
      {remote + R"({"polls": [-2147483648]}})", FirstPoll, 0x80000000},
      {remote + R"({"polls": [4294967295]}})", FirstPoll, 0xFFFFFFFF},
      {remote + R"({"polls": ["0xFFFFFFFF"]}})", FirstPoll, 0xFFFFFFFF},
      {remote + R"({"presses": [{"time": 0, "code": 9, "heldMs": 86400000}]}})", FirstPressHeld, 86400000},
      {remote + R"({"presses": [{"time": 86399000, "code": 9, "heldMs": 1000}]}})", FirstPressHeld, 1000},
      {remote + R"({"polls": [)" + DayOfPolls() + "]}}",
       [](const Scenario& s) { return static_cast<std::int64_t>(s.remote.polls.size()); }, 864000},
      {R"({"device": {"road": "pin-a", "faults": {"failEvery": 1}}})", FailEvery, 1},
      {R"({"device": {"road": "pin-a", "faults": {"failEvery": 1000}}})", FailEvery, 1000},
      {filter + R"("identity": {"vendor": 0, "product": 4294967295, "variant": 255}}})",
       [](const Scenario& s) { return std::int64_t{s.identity->vendor} + s.identity->product + s.identity->variant; },
       4294967295LL + 255},
      {filter + R"("mac": "0a:1B:ff:00:9c:D4"}})",
       [](const Scenario& s) { return (*s.mac)[0] + (*s.mac)[2] + (*s.mac)[5]; }, 0x0A + 0xFF + 0xD4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      EXPECT_EQ(c.read(ParseScenario(c.text)), c.want);
    } catch (const ScenarioError& error) {
      ADD_FAILURE() << error.field() << ": " << error.what();
    }
  }
}

// Presses play at their times, listed in any order; so do the host's actions, ending with the
// destruction planned after the last thing planned, here the end of a hold.
TEST(ScenarioReader, PressesAndActionsPlayInTimeOrder) {
  const Scenario scenario = ParseScenario(R"({"device": {"road": "pin-a"},
      "remote": {"presses": [{"time": 900, "code": 2}, {"time": 100, "code": 1, "heldMs": 50}, {"time": 500, "code": 3, "heldMs": 600}]},
      "host": {"actions": [{"time": 700, "do": "getInfo"}, {"time": 200, "do": "offlineInfo"}]}})");
  ASSERT_EQ(scenario.remote.presses.size(), 3u);
  EXPECT_EQ(scenario.remote.presses[0].code, 1);
  EXPECT_EQ(scenario.remote.presses[0].heldMs, 50);
  EXPECT_EQ(scenario.remote.presses[1].code, 3);
  EXPECT_EQ(scenario.remote.presses[2].code, 2);
  ASSERT_EQ(scenario.actions.size(), 3u);
  EXPECT_EQ(scenario.actions[0].kind, Action::Kind::OfflineInfo);
  EXPECT_EQ(scenario.actions[1].kind, Action::Kind::GetInfo);
  EXPECT_EQ(scenario.actions[2].kind, Action::Kind::Destroy);
  EXPECT_EQ(scenario.actions[2].timeMs, 500 + 600 + 300);  // the end of the longest hold, then the tail
}

// The host's actions are read one by one as the text is parsed, yet a scenario with more than one
// fault is refused for the one a document read whole was refused for: a syntax error anywhere first,
// then the sections in their order (the device before the host, the host's keys before its actions).
TEST(ScenarioReader, ActionsReadAsParsedAreRefusedInTheDocumentsOrder) {
  const std::string bad = R"("host": {"actions": [{"time": 1, "do": "getInfo"}, {"time": "soon", "do": "getInfo"}])";
  const struct {
    std::string text;
    const char* field;
    const char* reason;
  } cases[] = {
      {"{" + bad + R"(}, "device": {"road": "usb"}})", "device.road", "unknown road (pin-a, pin-b or filter) \"usb\""},
      {"{" + bad + R"(, "colour": 1}, "device": {"road": "pin-a"}})", "host.colour", "unknown key \"colour\""},
      {"{" + bad + R"(}, "device": {"road": "pin-a"}} x)", "",
       "not JSON: parse error at line 1, column 119: syntax error while parsing value - invalid literal; last read: "
       "'\"pin-a\"}} x'; expected end of input"},
      {"{" + bad + R"(}, "device": {"road": "pin-a"}})", "host.actions[1].time", "expected a time in ms, found string"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      ParseScenario(c.text);
      ADD_FAILURE() << "accepted";
    } catch (const ScenarioError& error) {
      EXPECT_EQ(error.field(), c.field);
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
  // Those inside OnCommand apart, in the order given.
  const Scenario scenario = ParseScenario(R"({"device": {"road": "pin-a"}, "host": {"actions": [
      {"onCommand": "OK", "do": "getInfo"}, {"time": 5, "do": "getInfo"}, {"onCommand": "OK", "do": "destroy"}]}})");
  ASSERT_EQ(scenario.onCommand.size(), 2u);
  EXPECT_EQ(scenario.onCommand[1].kind, Action::Kind::Destroy);
  EXPECT_EQ(scenario.actions.size(), 2u);  // and the destruction planned after it
}

}  // namespace
}  // namespace scenario
