// The timeline page as written: its size against the events it draws, the chart's data as the
// page's script reads it (a run of polls or commands as one element that stands for each of them),
// the trace beneath it, and every piece of text from outside shown escaped, control characters too.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "device/property_sets.h"
#include "tests/tools/timeline_events.h"
#include "tools/system_text/terminal_text.h"
#include "tools/timeline/page_elements.h"
#include "tools/timeline/page_text.h"
#include "tools/timeline/timeline.h"
#include "tools/host_calls/host_events.h"

namespace {

using timeline_events::RemotePoll;
using tools::Event;

// The chart's data in a page: the JSON of its data script.
nlohmann::json ChartData(const std::string& html) {
  const std::string open = "<script type=\"application/json\" id=\"timeline-data\">";
  const std::size_t start = html.find(open);
  if (start == std::string::npos) return nullptr;
  const std::size_t from = start + open.size();
  return nlohmann::json::parse(html.substr(from, html.find("</script>", from) - from));
}

// The page of a session: `polls` polls of the remote, a key pressed and held for five polls at each
// `every`-th of them, through the trace as the tools make it, all at one time: the machine's speed
// must not change the page's size.
std::string SessionPage(int polls, int every) {
  tools::Trace trace([](const std::string&) {}, tools::Trace::Format::Text);
  trace.SetClock([] { return 0.0; });
  tools::Timeline timeline;
  trace.Observe(&timeline);
  trace.Emit(tools::HostEvent("BdaExt_CreateInstance2", ""));
  trace.Emit(tools::CreationEvent(true));
  for (int i = 0; i < polls; ++i) {
    const int sincePress = every > 0 ? i % every : every;
    if (every > 0 && sincePress == 0) {
      trace.Emit(RemotePoll(0x10 + (i / every) % 16));
      trace.Emit(tools::CommandEvent("VOL+"));
    } else if (every > 0 && sincePress < 5) {
      trace.Emit(RemotePoll(bdaext::kTunerExtKeyHeld));
      trace.Emit(tools::CommandEvent("VOL+"));
    } else {
      trace.Emit(RemotePoll(bdaext::kTunerExtNoKey));
    }
  }
  trace.Emit(tools::HostEvent("BdaExt_DestroyInstance", ""));
  trace.Emit(tools::DestructionEvent());
  trace.Summary(tools::Road::PinA);
  trace.Observe(nullptr);
  return timeline.Html();
}

// The page of a key pressed and held for `held` polls, 100 ms apart, its command repeated from the
// sixth on, then let go; and the trace's lines.
struct Held {
  std::string html;
  std::vector<std::string> lines;
};
Held HeldPage(int held) {
  Held page;
  double now = 0;
  tools::Trace trace([&](const std::string& line) { page.lines.push_back(line); }, tools::Trace::Format::Text);
  trace.SetClock([&] { return now; });
  tools::Timeline timeline;
  trace.Observe(&timeline);
  trace.Emit(tools::HostEvent("BdaExt_CreateInstance2", ""));
  trace.Emit(tools::CreationEvent(true));
  now = 100;
  trace.Emit(RemotePoll(0x09));
  trace.Emit(tools::CommandEvent("VOL+"));
  for (int i = 0; i < held; ++i) {
    now += 100;
    trace.Emit(RemotePoll(bdaext::kTunerExtKeyHeld));
    if (i >= 5) trace.Emit(tools::CommandEvent("VOL+"));
  }
  now += 100;
  trace.Emit(RemotePoll(bdaext::kTunerExtNoKey));
  trace.Emit(tools::HostEvent("BdaExt_DestroyInstance", ""));
  trace.Emit(tools::DestructionEvent());
  trace.Observe(nullptr);
  page.html = timeline.Html();
  return page;
}

TEST(TimelineHtml, ARunInTheDataStandsForEachOfItsLines) {
  const Held page = HeldPage(1000);
  const nlohmann::json elements = ChartData(page.html)["elements"];
  // Creation, the key and its command, the held polls before the command repeats, the held polls and
  // the repeated commands, the idle poll, destruction.
  ASSERT_EQ(8u, elements.size());
  struct Want {
    const char* kind;
    double t;
    int times;
  };
  const std::vector<Want> runs = {{"key", 200, 6}, {"command", 700, 995}, {"key", 800, 994}};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const nlohmann::json& run = elements[3 + i];
    EXPECT_EQ(runs[i].kind, run["kind"]) << i;
    EXPECT_EQ(runs[i].t, run["t"]) << i;
    EXPECT_EQ(100.0, run["every"]) << i;
    EXPECT_EQ(runs[i].times, run["times"]) << i;
    // Its line the first's; its last's the trace's line at the last's time.
    const auto first = std::find(page.lines.begin(), page.lines.end(), run["trace"].get<std::string>());
    ASSERT_NE(page.lines.end(), first) << i;
    const std::string text = first->substr(first->find(']'));
    const int last = runs[i].times - 1;
    char stamp[32];
    std::snprintf(stamp, sizeof(stamp), "[%10.1f ms", runs[i].t + 100.0 * last);
    EXPECT_NE(page.lines.end(), std::find(page.lines.begin(), page.lines.end(), stamp + text)) << stamp + text;
  }
  // Between them, as many as the trace has of each kind.
  const auto count = [&](const char* kind, const char* says) {
    int data = 0;
    for (const nlohmann::json& element : elements) data += element["kind"] == kind ? element.value("times", 1) : 0;
    const auto trace = std::count_if(page.lines.begin(), page.lines.end(),
                                     [&](const std::string& line) { return line.find(says) != std::string::npos; });
    EXPECT_EQ(trace, data) << kind;
  };
  count("key", "REMOTE_CODE -> 0x");
  count("command", "OnCommand");
  // A kept run is no bigger for its length: only its count's digits.
  EXPECT_LT(HeldPage(100000).html.size() - HeldPage(1000).html.size(), 64u);
}

TEST(TimelineHtml, TheTraceBeneathTheChartFoldsARun) {
  const Held page = HeldPage(1000);
  const std::size_t from = page.html.find("<summary>The trace</summary><pre>");
  const std::string shown = page.html.substr(from, page.html.find("</pre>", from) - from);
  // The first lines of the cycle of held polls and commands, how many came between, and the last.
  const std::string fold =
      "[     700.0 ms] plugin OnCommand &quot;VOL+&quot;\n"
      "[     800.0 ms] driver pin 0 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE -&gt; 0x00010000 S_OK\n"
      "             \u2026 1985 lines more: the 2 lines above again every 100.0 ms\n"
      "[  100100.0 ms] driver pin 0 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE -&gt; 0x00010000 S_OK\n"
      "[  100100.0 ms] plugin OnCommand &quot;VOL+&quot;\n";
  EXPECT_NE(std::string::npos, shown.find(fold)) << shown;
  EXPECT_NE(std::string::npos, shown.find("\u2026 4 lines more: the line above again every 100.0 ms\n"));
  EXPECT_EQ(std::string::npos, shown.find("[     900.0 ms]"));
}

TEST(TimelineHtml, GrowsWithTheEventsNotWithTheTimeTheySpan) {
  // Idle polls fold into one band however many there are.
  // Only the counts' digits differ ("(x20)" against "(x2000)", in the band, its line and the summary).
  EXPECT_LT(SessionPage(2000, 0).size() - SessionPage(20, 0).size(), 16u);
  // A 20 s remote session polled every 100 ms with a key held for half a second every two seconds.
  const std::size_t session = SessionPage(200, 20).size();
  EXPECT_LT(session, 200u * 1024) << session;
}

TEST(TimelineHtml, TheChartIsDrawnFromItsData) {
  const std::string html = SessionPage(30, 20);
  const nlohmann::json data = ChartData(html);
  ASSERT_TRUE(data.is_object());
  // The bus's timing, named once in the writer, is what the script draws the quiet with.
  EXPECT_EQ(tools::kBusQuietMs, data["bus"]["quietMs"]);
  EXPECT_EQ(tools::kBusByteMs, data["bus"]["byteMs"]);
  EXPECT_EQ((nlohmann::json{{"from", 0.0}, {"to", 0.0}}), data["life"]);
  const nlohmann::json& elements = data["elements"];
  // Creation and destruction; at polls 0 and 20 a key and four held, each with its command; two bands
  // of idle polls.
  ASSERT_EQ(24u, elements.size());
  EXPECT_EQ("host-call", elements.front()["kind"]);
  EXPECT_EQ("BdaExt_CreateInstance2 \u2192 instance", elements.front()["label"]);
  EXPECT_EQ("BdaExt_DestroyInstance \u2192 returned", elements.back()["label"]);
  // A band of idle polls says how many it stands for, for a gathered mark to count them.
  std::vector<int> counts;
  for (const nlohmann::json& element : elements) {
    if (element["kind"] == "idle-polls") counts.push_back(element["count"]);
  }
  EXPECT_EQ((std::vector<int>{15, 5}), counts);
  // Each element as the script reads it: nothing for it to work out from the text.
  for (const nlohmann::json& element : elements) {
    for (const char* field : {"kind", "trace", "t", "d", "label"}) EXPECT_TRUE(element.contains(field)) << element;
  }
  // The script makes the chart's elements: none is written as markup.
  EXPECT_EQ(std::string::npos, html.find("data-kind="));
}

TEST(TimelineHtml, ATransmissionCarriesItsTimesAndMarks) {
  // As the probe traces them: when the driver returned, with how long it held each; the second one
  // handed over 20 ms after the first returned, before the first can be out, and refused.
  tools::Timeline timeline;
  Event first = timeline_events::DiSEqCSet(0xE0);
  Event second = timeline_events::DiSEqCSet(0xE1, E_FAIL);
  first.heldMs = 0.25;
  second.heldMs = 0.5;
  timeline.Traced({100.25, 100.25, 1, &first, "first"});
  timeline.Traced({120.75, 120.75, 1, &second, "second"});
  const nlohmann::json elements = ChartData(timeline.Html())["elements"];
  ASSERT_EQ(2u, elements.size());
  EXPECT_EQ(100.0, elements[0]["t"]);
  EXPECT_EQ(69.0, elements[0]["d"]);  // 15 ms of quiet, four bytes of 13.5 ms
  EXPECT_EQ(0.25, elements[0]["held"]);
  EXPECT_FALSE(elements[0].contains("gapFrom"));
  EXPECT_EQ(120.25, elements[1]["t"]);
  EXPECT_EQ(0.5, elements[1]["held"]);
  EXPECT_EQ(100.25, elements[1]["gapFrom"]);
  EXPECT_EQ((nlohmann::json{"repeat", "failed", "early"}), elements[1]["marks"]);
  EXPECT_EQ("committed switch: LNB 1, vertical, low band (repeat)", elements[1]["label"]);
  EXPECT_EQ(0u, elements[1]["note"].get<std::string>().rfind("refused by the driver; gap 20.0 ms", 0));
}

TEST(TimelineHtml, TextFromOutsideIsEscapedAndShowsItsControlCharacters) {
  tools::Timeline timeline;
  // Markup, a terminal's escape to clear the screen, a bell and the one-byte form of its escape.
  const std::string name = "tuner 0 \"<script>alert('x')</script> & Co\" \x1b[2J\a\xc2\x9b";
  timeline.SetTitle(name);
  Event created = tools::CreationEvent(true);
  const std::string line = "[ 1.0 ms] host   BdaExt_CreateInstance2 -> instance <&\"'></script>\x1b[2J";
  timeline.Traced({1, 1, 1, &created, line});
  timeline.Remark("verdict: " + name + ": the plug-in drives it.", {{"event", "verdict"}});
  const std::string html = timeline.Html();
  const std::string shown =
      "tuner 0 &quot;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; &amp; Co&quot; \\u001b[2J\\u0007\\u009b";
  EXPECT_NE(std::string::npos, html.find("<title>" + shown + "</title>"));
  EXPECT_NE(std::string::npos, html.find("<h1>" + shown + "</h1>"));
  EXPECT_NE(std::string::npos, html.find("<p class=\"verdict\">verdict: " + shown + ": the plug-in drives it.</p>"));
  EXPECT_EQ(std::string::npos, html.find("<script>alert"));
  EXPECT_EQ(std::string::npos, html.find("& Co"));
  // No control character is left for the browser to act on or hide: the page's lines end with line
  // ends, and nothing else below a space.
  for (const char c : html) EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
  EXPECT_EQ(std::string::npos, html.find("\xc2\x9b"));
  // In the chart's data the line is the trace's, its controls shown; nothing in it can end the script.
  const std::size_t data = html.find("id=\"timeline-data\">");
  ASSERT_NE(std::string::npos, data);
  const std::string json = html.substr(data, html.find("</script>", data) - data);
  EXPECT_EQ(std::string::npos, json.find('<', 1));
  EXPECT_EQ("[ 1.0 ms] host   BdaExt_CreateInstance2 -> instance <&\"'></script>\\u001b[2J",
            ChartData(html)["elements"][0]["trace"]);
  // Nothing is fetched: no source or link to another file, and a policy that forbids it.
  EXPECT_EQ(std::string::npos, html.find(" src="));
  EXPECT_EQ(std::string::npos, html.find(" href="));
  EXPECT_NE(std::string::npos, html.find("default-src 'none'"));
}

// A right-to-left override would show the rest of a name backwards, an invisible character would hide
// in it: on the page each is shown as the terminal shows it, in the markup and in the chart's data.
TEST(TimelineHtml, TextFromOutsideShowsItsBidirectionalAndInvisibleCharacters) {
  tools::Timeline timeline;
  const std::string rlo = "\xe2\x80\xae";
  timeline.SetTitle("tuner " + rlo + "exe.txt\xef\xbb\xbf");
  Event created = tools::CreationEvent(true);
  timeline.Traced({1, 1, 1, &created, "[ 1.0 ms] host   isolate \xe2\x81\xa6x\xe2\x81\xa9 " + rlo});
  const std::string html = timeline.Html();
  EXPECT_NE(std::string::npos, html.find("<title>tuner \\u202eexe.txt\\ufeff</title>"));
  EXPECT_EQ("[ 1.0 ms] host   isolate \\u2066x\\u2069 \\u202e", ChartData(html)["elements"][0]["trace"]);
  for (const char* hidden : {"\xe2\x80\xae", "\xe2\x81\xa6", "\xe2\x81\xa9", "\xef\xbb\xbf"}) {
    EXPECT_EQ(std::string::npos, html.find(hidden));
  }
}

// The page shows text from outside as the terminal does.
TEST(PageText, ControlCharactersAreShownAsOnTheTerminalAndTheRestKept) {
  struct Case {
    const char* text;
    const char* shown;
  };
  for (const Case& c : {Case{"\x1b[2J", "\\u001b[2J"}, Case{"bell\a", "bell\\u0007"}, Case{"a\tb\nc", "a\\u0009b\nc"},
                        Case{"\x7f", "\\u007f"}, Case{"\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
                        // The neighbours of the controls stay: a space, a no-break space, a letter whose second byte
                        // looks like a control's, and a cut-off sequence.
                        Case{" \xc2\xa0", " \xc2\xa0"}, Case{"\xc3\x85", "\xc3\x85"}, Case{"\xc2", "\xc2"},
                        Case{"\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9",
                             "\xd0\x94\xd0\xbc\xd0\xb8\xd1\x82\xd1\x80\xd0\xb8\xd0\xb9"},
                        Case{"", ""}}) {
    EXPECT_EQ(c.shown, tools::TerminalText(c.text)) << c.text;
  }
  std::string nul("a\0b", 3);
  EXPECT_EQ("a\\u0000b", tools::TerminalText(nul));
}

TEST(PageText, ScriptJsonCannotEndItsElement) {
  const std::string json = tools::ScriptJson({{"line", "</script><!-- & \xff"}});
  EXPECT_EQ("{\"line\":\"\\u003C/script\\u003E\\u003C!-- \\u0026 \xef\xbf\xbd\"}", json);
  EXPECT_EQ("</script><!-- & \xef\xbf\xbd", nlohmann::json::parse(json)["line"]);
}

}  // namespace
