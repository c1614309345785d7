// The timeline page from the trace's events: what the trace's observer sees in either format, which
// element each event becomes (kind, time, length on the wire, label and marks), and the facts the
// page's head states.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/property_sets.h"
#include "tests/tools/timeline_events.h"
#include "tools/host_calls/host_events.h"
#include "tools/timeline/page_elements.h"
#include "tools/timeline/timeline.h"

namespace {

using timeline_events::At;
using timeline_events::DiSEqCSet;
using timeline_events::FilterPoll;
using timeline_events::RemotePoll;
using tools::Event;
using tools::PageElement;
using tools::TimelineEntry;

class Lines : public tools::TraceObserver {
 public:
  void Traced(const tools::TracedEvent& traced) override {
    events.push_back(traced.line);
    repeats.push_back(traced.repeats);
  }
  void Remark(const std::string& line, const nlohmann::json&) override { remarks.push_back(line); }
  std::vector<std::string> events, remarks;
  std::vector<int> repeats;
};

TEST(TimelineObserver, SeesTheTextTraceInEitherFormat) {
  for (const auto format : {tools::Trace::Format::Text, tools::Trace::Format::Json}) {
    std::vector<std::string> printed;
    tools::Trace trace([&](const std::string& line) { printed.push_back(line); }, format);
    Lines seen;
    trace.Observe(&seen);
    trace.Emit(tools::HostEvent("BdaExt_CreateInstance2", ""));
    for (int i = 0; i < 3; ++i) trace.Emit(RemotePoll(bdaext::kTunerExtNoKey));
    trace.Emit(RemotePoll(0x09));
    trace.Summary(tools::Road::PinA);
    trace.Observe(nullptr);
    trace.Emit(tools::HostEvent("after", ""));

    ASSERT_EQ(3u, seen.events.size());  // the idle polls folded into one line, as the text trace folds them
    EXPECT_EQ((std::vector<int>{1, 3, 1}), seen.repeats);
    EXPECT_NE(std::string::npos, seen.events[1].find("no key 0x0000FFFF S_OK (x3)"));
    EXPECT_EQ("== summary ==", seen.remarks.front());
    EXPECT_EQ("road detected: pin-a", seen.remarks[1]);
    if (format == tools::Trace::Format::Text) {
      // Exactly the lines printed, and nothing after the observer left.
      EXPECT_EQ(seen.events[0], printed[0]);
      EXPECT_EQ(seen.events[2], printed[2]);
      EXPECT_EQ(seen.remarks.back(), printed[printed.size() - 2]);
    } else {
      EXPECT_EQ('{', printed[1][0]);  // the output stays JSON, unfolded
      EXPECT_EQ(7u, printed.size());
    }
  }
}

TEST(TimelinePage, TransmissionsLastOnTheWireAndAreMarked) {
  // A repeat handed over 20 ms after the first returned, before the first (15 ms quiet and four
  // bytes of 13.5 ms) can be out; then one the driver refused.
  const std::vector<TimelineEntry> entries = {At(100, DiSEqCSet(0xE0)), At(120, DiSEqCSet(0xE1)),
                                              At(300, DiSEqCSet(0xE0, E_FAIL))};
  const tools::PageContent page = tools::BuildPage(entries, {}, std::nullopt);
  ASSERT_EQ(3u, page.elements.size());
  const PageElement& first = page.elements[0];
  EXPECT_EQ("transmission", first.kind);
  EXPECT_EQ(entries[0].line, first.trace);
  EXPECT_DOUBLE_EQ(15 + 4 * 13.5, first.durationMs);
  EXPECT_EQ("committed switch: LNB 1, vertical, low band", first.label);
  EXPECT_TRUE(first.classes.empty());
  const PageElement& repeat = page.elements[1];
  EXPECT_EQ((std::vector<std::string>{"repeat", "early"}), repeat.classes);
  EXPECT_EQ("gap 20.0 ms after the one before; early: 49.0 ms before the one before can have left the wire",
            repeat.note);
  EXPECT_EQ(100, *repeat.gapFromMs);
  EXPECT_EQ((std::vector<std::string>{"failed"}), page.elements[2].classes);
  EXPECT_EQ(0u, page.elements[2].note.rfind("refused by the driver; gap 180.0 ms", 0));
  EXPECT_NE(std::string::npos, page.facts.holding.find("not known"));
}

// The page draws each event from what it is, not from the words of its line: fields that say
// otherwise (a longer message, other words, another code) change nothing it draws.
TEST(TimelinePage, ElementsAreDrawnFromTheEventsValuesNotTheirWords) {
  Event sent = DiSEqCSet(0xE1);
  sent.fields["bytes"] = "E0 10 38 F0 00 00 00 00";
  sent.fields["words"] = "other words";
  sent.fields["repeat"] = false;
  Event key = RemotePoll(0x09);
  key.fields["code"] = "0x0000001F";
  Event call = tools::HostEvent("BdaExt_CreateInstance2", "");
  call.fields["event"] = "load";
  Event back = tools::CreationEvent(true);
  back.fields["event"] = "load";
  const tools::PageContent page =
      tools::BuildPage({At(100, sent), At(300, key), At(400, call), At(401, back)}, {}, std::nullopt);
  ASSERT_EQ(3u, page.elements.size());
  EXPECT_DOUBLE_EQ(15 + 4 * 13.5, page.elements[0].durationMs);
  EXPECT_EQ("committed switch: LNB 1, vertical, low band (repeat)", page.elements[0].label);
  EXPECT_EQ((std::vector<std::string>{"repeat"}), page.elements[0].classes);
  EXPECT_EQ("0x09", page.elements[1].label);
  EXPECT_EQ("host-call", page.elements[2].kind);
  EXPECT_DOUBLE_EQ(400, page.elements[2].ms);
}

TEST(TimelinePage, TheDriversHoldingSaysWhichCaseItIs) {
  struct Case {
    double held;
    const char* says;
    bool early;
  };
  for (const Case& c :
       {Case{69.5, "until its message could be out", false}, Case{0.2, "it returns before the message is out", true}}) {
    Event first = DiSEqCSet(0xE0);
    Event second = DiSEqCSet(0xE1);
    first.heldMs = second.heldMs = c.held;
    // Traced when the driver returned; the plug-in waits 20 ms before the repeat.
    const double firstBack = 100 + c.held;
    const std::vector<TimelineEntry> entries = {At(firstBack, first), At(firstBack + 20 + c.held, second)};
    const tools::PageContent page = tools::BuildPage(entries, {}, std::nullopt);
    EXPECT_DOUBLE_EQ(100, page.elements[0].ms) << c.held;  // drawn from when it was handed over
    EXPECT_EQ(c.held, *page.elements[0].heldMs);
    const auto& classes = page.elements[1].classes;
    EXPECT_EQ(c.early, std::find(classes.begin(), classes.end(), "early") != classes.end()) << c.held;
    EXPECT_NE(std::string::npos, page.facts.holding.find(c.says)) << page.facts.holding;
  }
}

TEST(TimelinePage, PollsKeysAndCommands) {
  const std::vector<TimelineEntry> entries = {
      At(10, RemotePoll(bdaext::kTunerExtNoKey), 5, 210),
      At(250, RemotePoll(0x09)),
      At(250.1, tools::CommandEvent("VOL+")),
      At(300, RemotePoll(bdaext::kTunerExtKeyHeld)),
      At(350, RemotePoll(0x09, E_FAIL)),
      At(400, RemotePoll(0x09, S_OK, 7)),  // one byte short: the edge
      At(500, RemotePoll(bdaext::kTunerExtNoKey, S_OK, 0), 3, 700),
      // The filter road's polls: a short one with a key and without, and one answered in full.
      At(800, FilterPoll(0x1F, 2)),
      At(900, FilterPoll(bdaext::kFilterRemoteNoKey, 3)),
      At(1000, FilterPoll(0x1F, 4)),
  };
  const tools::PageContent page = tools::BuildPage(entries, {}, std::nullopt);
  struct Want {
    const char* kind;
    double ms;
    double duration;
    const char* label;
    std::vector<std::string> classes;
  };
  const std::vector<Want> want = {{"idle-polls", 10, 200, "5 idle polls", {}},
                                  {"key", 250, 0, "0x09", {}},
                                  {"command", 250.1, 0, "VOL+", {}},
                                  {"key", 300, 0, "held", {}},
                                  {"poll", 350, 0, "failed", {"failed"}},
                                  {"key", 400, 0, "0x09", {"short"}},
                                  {"idle-polls", 500, 200, "3 idle polls", {"short"}},
                                  {"key", 800, 0, "0x1F", {"short"}},
                                  {"idle-polls", 900, 0, "1 idle poll", {"short"}},
                                  {"key", 1000, 0, "0x1F", {}}};
  ASSERT_EQ(want.size(), page.elements.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const PageElement& got = page.elements[i];
    EXPECT_EQ(want[i].kind, got.kind) << i;
    EXPECT_EQ(entries[i].line, got.trace) << i;
    EXPECT_DOUBLE_EQ(want[i].ms, got.ms) << i;
    EXPECT_DOUBLE_EQ(want[i].duration, got.durationMs) << i;
    EXPECT_EQ(want[i].label, got.label) << i;
    EXPECT_EQ(want[i].classes, got.classes) << i;
  }
  // The short read is in the trace's line too, on either road, and its note beside the mark.
  EXPECT_NE(std::string::npos, entries[5].line.find("(7 of 8 bytes returned)"));
  EXPECT_NE(std::string::npos, entries[7].line.find("(2 of 4 bytes returned)"));
  EXPECT_EQ("fewer bytes returned than the value holds", page.elements[7].note);
}

TEST(TimelinePage, HostCallsSpanFromCallToReturn) {
  bdaext::BdaExtInfo info{};
  Event refused = tools::CreationEvent(false);
  std::vector<TimelineEntry> entries = {At(0, tools::HostEvent("load", "plug-in")),
                                        At(1, tools::HostEvent("BdaExt_CreateInstance2", "")),
                                        At(3.5, tools::CreationEvent(true)),
                                        At(50, tools::InfoEvent("GetInfo", true, info)),
                                        At(900, tools::HostEvent("BdaExt_DestroyInstance", "")),
                                        At(960, tools::DestructionEvent())};
  tools::PageContent page = tools::BuildPage(entries, {}, tools::TimelineDifference{50, "differs"});
  ASSERT_EQ(4u, page.elements.size());  // "load" is not a call into the plug-in
  EXPECT_EQ("host-call", page.elements[0].kind);
  EXPECT_EQ(entries[2].line, page.elements[0].trace);
  EXPECT_DOUBLE_EQ(1, page.elements[0].ms);
  EXPECT_DOUBLE_EQ(2.5, page.elements[0].durationMs);
  EXPECT_EQ("BdaExt_CreateInstance2 \u2192 instance", page.elements[0].label);
  EXPECT_EQ("GetInfo \u2192 true", page.elements[1].label);
  EXPECT_EQ("difference", page.elements[2].kind);  // placed in time, after the call at the same time
  EXPECT_EQ("differs", page.elements[2].trace);
  EXPECT_DOUBLE_EQ(60, page.elements[3].durationMs);
  EXPECT_EQ(1, *page.facts.createdMs);
  EXPECT_EQ(960, *page.facts.destroyedMs);

  page = tools::BuildPage({At(1, tools::HostEvent("BdaExt_CreateInstance2", "")), At(2, refused)}, {}, std::nullopt);
  EXPECT_TRUE(page.facts.refused);
  EXPECT_EQ((std::vector<std::string>{"refused"}), page.elements[0].classes);
}

TEST(TimelinePage, HostCallsAndFactsAreReadFromTheEventsFields) {
  // A return whose details hold an arrow, and the line of a call that reads like a return: each
  // is what its event says it is.
  Event call = tools::HostEvent("SendDiSEqC", "-> E0 10 38 F0");
  Event back = tools::HostReturnEvent("SendDiSEqC", "false", true, "-> record now E0");
  const tools::PageContent calls = tools::BuildPage({At(10, call), At(30, back)}, {}, std::nullopt);
  ASSERT_EQ(1u, calls.elements.size());
  EXPECT_DOUBLE_EQ(10, calls.elements[0].ms);
  EXPECT_DOUBLE_EQ(20, calls.elements[0].durationMs);
  EXPECT_EQ("SendDiSEqC \u2192 false", calls.elements[0].label);
  EXPECT_EQ((std::vector<std::string>{"refused"}), calls.elements[0].classes);

  // The road and the verdicts by what each remark says, whatever its words begin with.
  const std::vector<tools::TimelineRemark> remarks = {
      {"== summary ==", {{"event", "summary"}}},
      {"road detected: pin-a", {{"event", "road"}, {"road", "pin-a"}}},
      {"verdict: a heading that reads like one", {{"event", "tuner"}}},
      {"check: x: the plug-in did as recorded", {{"event", "check"}, {"agrees", true}}},
      {"tuner 0: the plug-in drives it.", {{"event", "verdict"}}},
      {"road detected: said by no road", {}},
  };
  const tools::PageContent page = tools::BuildPage({}, remarks, std::nullopt);
  EXPECT_EQ((std::vector<std::string>{"road detected: pin-a"}), page.facts.roads);
  EXPECT_EQ((std::vector<std::string>{"check: x: the plug-in did as recorded", "tuner 0: the plug-in drives it."}),
            page.facts.verdicts);
}

TEST(TimelineObserver, RemarksCarryWhatTheySay) {
  tools::Trace trace([](const std::string&) {}, tools::Trace::Format::Text);
  tools::Timeline timeline;
  trace.Observe(&timeline);
  trace.Line("check: x: agrees", {{"event", "check"}, {"agrees", true}});
  trace.Summary(std::nullopt);
  trace.Observe(nullptr);
  const std::string html = timeline.Html();
  EXPECT_NE(std::string::npos, html.find("<p class=\"verdict\">check: x: agrees</p>"));
  EXPECT_NE(std::string::npos, html.find("<p id=\"road\">road detected: none (no instance)</p>"));
}

}  // namespace
