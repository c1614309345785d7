// The probe's core over the fake tuners on each road with the shipping DLL: the trace byte for
// byte against tests/probe/expected (times and idle polls masked), the verdict and every reference
// back.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "probe_fixture.h"
#include "tools/host_calls/host_events.h"
#include "tools/probe/options.h"
#include "tools/probe_run/tuner_page.h"

namespace {

using probe_test::CapturedTrace;
using probe_test::FakeTuner;
using probe_test::kLabel;
using probe_test::Road;

// The expected trace of a road, as tests/probe/expected/<road>.trace holds it, with the times and
// the idle polls masked. With BDAEXT_PROBE_UPDATE=1 the file is rewritten from the trace instead.
void ExpectTrace(const char* road, const std::string& masked) {
  const std::string path = std::string(BDAEXT_PROBE_EXPECTED_DIR) + "/" + road + ".trace";
  const char* update = std::getenv("BDAEXT_PROBE_UPDATE");
  // Only the exact value "1" rewrites the file; any other value, or none, goes on to the
  // comparison. In a rewriting run nothing is compared, so this check cannot fail then.
  if (update != nullptr && std::string(update) == "1") {
    // Binary mode here and in the read below keeps line ends untranslated, which a comparison byte
    // for byte depends on.
    std::ofstream(path, std::ios::binary) << masked;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  // A failed ASSERT leaves only this helper, so the calling test still runs its remaining
  // expectations for the road.
  ASSERT_TRUE(file) << "cannot read " << path;
  std::ostringstream expected;
  expected << file.rdbuf();
  EXPECT_EQ(expected.str(), masked) << "against " << path;
}

// The command as a user names it on the probe's command line (E0 10 38 F0, twice, 20 ms apart).
probe_run::HostActions SwitchToLnb1() {
  const probe::Options options =
      probe::ParseOptions({"--diseqc", "switch 1 vertical low", "--repeat", "2", "--pause", "20"});
  // EXPECT rather than ASSERT, because GoogleTest's ASSERT macros return without a value and
  // cannot be used in a function that returns one.
  EXPECT_TRUE(options.diseqc);
  probe_run::HostActions actions;
  // Only the DiSEqC request is taken over from the options; the other host actions keep their
  // defaults.
  actions.diseqc = options.diseqc;
  return actions;
}

// Each case with the shipping DLL loaded as the probe loads it.
class ProbeTrace : public testing::Test {
 protected:
  void SetUp() override {
    plugin_ = probe_test::LoadShipped();
    // A fatal failure in SetUp keeps the test body from running, so the bodies may dereference
    // plugin_ without checking it again.
    ASSERT_TRUE(plugin_);
  }
  // For cases over a FakeTuner: starts the trace, then runs the whole probe under the shared
  // label. The result comes back by value, while the lines written on the way stay in captured for
  // the caller to read.
  probe_verdict::TunerResult Probe(FakeTuner& tuner, const probe_run::HostActions& actions, CapturedTrace& captured) {
    captured.trace().Start();
    return probe_run::ProbeTuner(*plugin_, tuner.filter(), actions, kLabel, captured.trace());
  }

  // Loaded anew for each test, as GoogleTest makes a new fixture every time. Being a member, it
  // outlives the tuners and traces that are local to a test body.
  std::unique_ptr<probe_hooks::ProbedPlugin> plugin_;
};

TEST_F(ProbeTrace, EachRoadByteForByte) {
  for (Road road : tools::kRoads) {
    const char* name = tools::RoadName(road);
    SCOPED_TRACE(name);
    // Tuner and trace are made inside the loop, so one road's requests and reference counts cannot
    // carry over into the next.
    FakeTuner tuner(road);
    CapturedTrace captured;
    const probe_verdict::TunerResult result = Probe(tuner, SwitchToLnb1(), captured);
    // The trace as the probe prints it, for whoever reads the test's output.
    std::printf("---- %s ----\n%s", name, captured.text().c_str());
    ExpectTrace(name, captured.Masked());
    EXPECT_TRUE(result.driven);
    EXPECT_EQ(road, result.road);
    // The pin roads are expected on the first pin. The filter road goes through the filter's
    // kernel handle instead, so no pin number is checked for it.
    if (road != Road::Filter) {
      EXPECT_EQ(0, result.pin);
    }
    EXPECT_EQ(true, result.diseqcAccepted);
    // References are checked from two sides: by what the probe itself reports, and on the next
    // line by the counts the fakes keep.
    EXPECT_TRUE(result.referencesBack());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST_F(ProbeTrace, FilterRoadByIdentityIsSaid) {
  FakeTuner tuner(Road::Filter);
  // Shares its first three bytes with the address that identifies the tuner in the JSON test
  // (00:18:BD:5A:18:4D), yet here the plug-in has to go on to the device identity. Both values are
  // set before the probe runs, since the plug-in asks for them while it creates its instance.
  tuner.driver().SetMac({0x00, 0x18, 0xBD, 0x00, 0x00, 0x01});
  tuner.driver().SetIdentity(0x9022, 0xD650, 2);
  CapturedTrace captured;
  const probe_verdict::TunerResult result = Probe(tuner, {}, captured);
  EXPECT_TRUE(result.driven);
  EXPECT_EQ(tools::Property::FilterDeviceId, result.identifiedBy);
  // The number of remote polls depends on timing, so the counts are masked as # before the full
  // sentence is compared.
  EXPECT_EQ(
      "tuner 0 \"fake\": the plug-in drives it by the filter road (the filter's kernel handle), the device known by "
      "its vendor 0x00009022, product 0x0000D650 and variant 2; the driver answered # of its # remote polls S_OK with "
      "fewer bytes than the value holds, which the plug-in took for no key, as they wrote no key code; every "
      "reference it took on the tuner's objects was given back.",
      CapturedTrace::MaskPollCounts(result.verdict));
  const std::string masked = captured.Masked();
  // Searching for both lines as one string also proves their order: the identity is the last thing
  // traced before the instance is returned. The 24 bytes in are the size of a KSPROPERTY, and the
  // 12 out fit three four-byte numbers: vendor, product and variant.
  EXPECT_NE(std::string::npos,
            masked.find("[T] driver DeviceControl KSPROPSETID_FilterDeviceId in 24 out 12 -> vendor 0x00009022 "
                        "product 0x0000D650 variant 2 S_OK\n[T] host   BdaExt_CreateInstance2 -> instance\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(ProbeTrace, AForeignFilterIsRefusedAndTheVerdictSaysWhy) {
  // Another vendor's tuner, with a third pin that knows set A but offers one property with another
  // support than the plug-in needs.
  fakes::ForeignTuner tuner;
  fakes::FakePropertySet almost;
  almost.SupportTunerExt(bdaext::KSPROPSETID_TunerExtA);
  // Comes after SupportTunerExt, which sets up the whole set, so that just this one property
  // deviates: get+set where the plug-in needs get alone.
  almost.SetSupport(bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_PROP1,
                    KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET);
  fakes::FakePin input2(PINDIR_INPUT, &almost);
  tuner.filter.AddPin(&input2);

  CapturedTrace captured;
  // The Probe helper takes a FakeTuner, so this case starts the trace and calls ProbeTuner itself.
  captured.trace().Start();
  const probe_verdict::TunerResult result =
      probe_run::ProbeTuner(*plugin_, &tuner.filter, {}, kLabel, captured.trace());
  EXPECT_FALSE(result.driven);
  // The verdict gives a reason for each way in that failed: the input pins by number, then the MAC
  // address and the identity read through the kernel handle.
  EXPECT_EQ(
      "tuner 0 \"fake\": the plug-in does not drive it: input pin 0 knows neither KSPROPSETID_TunerExtA nor "
      "KSPROPSETID_TunerExtB; input pin 2 answers KSPROPSETID_TunerExtA with TUNEREXT_PROP1 get+set where get is "
      "needed; on the filter's kernel handle its MAC address 00:11:22:33:44:55 is not one of this vendor's and its "
      "identity (vendor 0x00001234, product 0x00005678, variant 2) is not this vendor's device; every reference it "
      "took on the tuner's objects was given back.",
      result.verdict);
  const std::string masked = captured.Masked();
  EXPECT_NE(std::string::npos, masked.find("\nroad detected: none (no instance)\n"));
  EXPECT_NE(std::string::npos, masked.find("[T] host   BdaExt_CreateInstance2 -> null (refused)\n"));
  EXPECT_TRUE(tuner.refsAtStart());
  // The added property set and pin are the test's own objects, so their counts are checked here
  // one by one, against the single reference count the test starts them with.
  EXPECT_EQ(fakes::kTestReference, almost.refs());
  EXPECT_EQ(fakes::kTestReference, input2.refs());
  // The handle belongs to the filter; the plug-in may use it but must leave it open, even when it
  // refuses the tuner.
  EXPECT_TRUE(tuner.handle.isOpen());
}

TEST_F(ProbeTrace, TheRemotesCommandsArriveWithTheirTimes) {
  for (Road road : {Road::PinA, Road::Filter}) {
    SCOPED_TRACE(tools::RoadName(road));
    FakeTuner tuner(road);
    // Both scripts say the same thing: a key, no key, another key. The no-key code is 0xFF on the
    // filter road and 0xFFFF on the pin road, so three reports make only two commands.
    if (road == Road::Filter) {
      tuner.driver().ScriptRemote({0x09, 0xFF, 0x4A});
    } else {
      tuner.propertySet().ScriptRemote({{S_OK, 0x09}, {S_OK, 0xFFFF}, {S_OK, 0x4A}});
    }
    probe_run::HostActions actions;
    // The plug-in's worker waits 100 ms before each poll, so 700 ms leaves room for about seven
    // polls, more than the three that are scripted.
    actions.remote = std::chrono::milliseconds(700);
    CapturedTrace captured;
    const probe_verdict::TunerResult result = Probe(tuner, actions, captured);
    EXPECT_EQ(2, result.commands);
    EXPECT_TRUE(result.listenedInFull);
    // Matched against the unmasked text, because the time at the start of the line is part of what
    // is tested. The raw string needs its own delimiter, since the pattern itself contains a
    // parenthesis followed by a quote.
    const std::regex command(R"re(^\[ *[0-9]+\.[0-9] ms\] plugin OnCommand "(VOL\+|ChannelList)"$)re");
    std::vector<std::string> commands;
    for (const std::string& line : captured.lines()) {
      std::smatch match;
      if (std::regex_match(line, match, command)) commands.push_back(match[1]);
    }
    EXPECT_EQ((std::vector<std::string>{"VOL+", "ChannelList"}), commands);
    EXPECT_NE(std::string::npos, captured.text().find("host commands: 2 \"VOL+\" x1, \"ChannelList\" x1\n"));
    EXPECT_NE(std::string::npos,
              captured.Masked().find("[T] host   listening to the remote for 0.7 s: press its keys now\n"));
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST_F(ProbeTrace, AnInterruptEndsTheListeningAndStillDestroys) {
  FakeTuner tuner(Road::PinB);
  // Manual reset and signalled from the start: the listening finds it set at once and ends, so the
  // 60 seconds asked for below are not waited out.
  HANDLE interrupt = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  probe_run::HostActions actions;
  actions.remote = std::chrono::seconds(60);
  actions.interrupt = interrupt;
  CapturedTrace captured;
  const probe_verdict::TunerResult result = Probe(tuner, actions, captured);
  // Closed only after the probe has returned, since the actions carry the handle into it.
  CloseHandle(interrupt);
  EXPECT_FALSE(result.listenedInFull);
  // One unbroken string, so that nothing may come between the interrupt, the destruction and the
  // stop request that still reaches the driver.
  EXPECT_NE(std::string::npos,
            captured.Masked().find("[T] host   listening -> interrupted\n[T] host   BdaExt_DestroyInstance\n"
                                   "[T] driver pin 0 Set KSPROPSETID_TunerExtB:TUNEREXT_REMOTE_CONTROL stop (02) "
                                   "instance 1 bytes S_OK\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(ProbeTrace, ARefusedCommandIsSaid) {
  FakeTuner tuner(Road::PinA);
  // Fails the DiSEqC property alone.
  tuner.propertySet().SetResultFor(bdaext::TUNEREXT_DISEQC, E_FAIL);
  CapturedTrace captured;
  const probe_verdict::TunerResult result = Probe(tuner, SwitchToLnb1(), captured);
  EXPECT_EQ(false, result.diseqcAccepted);
  EXPECT_NE(std::string::npos, result.verdict.find("; it refused the DiSEqC command (SendDiSEqC returned false);"));
  // The command asks for two transmissions and both are counted as failed, so the first failure
  // does not keep the repeat from being sent.
  EXPECT_NE(std::string::npos, captured.text().find("Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC"
                                                    "                         2 (2 failed)\n"));
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_F(ProbeTrace, JsonLinesCarryTheEventsTheSummaryAndTheVerdict) {
  FakeTuner tuner(Road::Filter);
  CapturedTrace captured(tools::Trace::Format::Json);
  Probe(tuner, SwitchToLnb1(), captured);
  std::vector<nlohmann::json> lines;
  // The parser throws on a line that is not valid JSON, which fails the test, so every line has to
  // be a complete document of its own.
  for (const std::string& line : captured.lines()) lines.push_back(nlohmann::json::parse(line));
  // Guards the fixed positions read below: the second line, and the last two for summary and
  // verdict.
  ASSERT_GE(lines.size(), 3u);
  const nlohmann::json& mac = lines[1];
  EXPECT_EQ("driver", mac["source"]);
  EXPECT_EQ("DeviceControl", mac["event"]);
  EXPECT_EQ("KSPROPSETID_FilterMac", mac["set"]);
  EXPECT_EQ("00:18:BD:5A:18:4D", mac["mac"]);
  EXPECT_EQ("S_OK", mac["result"]);
  EXPECT_TRUE(mac["ms"].is_number());
  // Each DiSEqC request in words, with the name that composes it again; the repetition says so.
  std::vector<nlohmann::json> sent;
  for (const nlohmann::json& line : lines) {
    // Lines without a "set" field yield the empty default here instead of an exception.
    if (line.value("set", "") == "KSPROPSETID_FilterDiSEqC") sent.push_back(line);
  }
  ASSERT_EQ(2u, sent.size());
  EXPECT_EQ("E0 10 38 F0", sent[0]["bytes"]);
  EXPECT_EQ("committed switch: LNB 1, vertical, low band", sent[0]["words"]);
  EXPECT_EQ("switch 1 vertical low", sent[0]["command"]);
  EXPECT_EQ(false, sent[0]["repeat"]);
  EXPECT_EQ("committed switch: LNB 1, vertical, low band (repeat)", sent[1]["words"]);
  // A repeat goes out with framing byte E1 in place of E0, so the command that composes it again
  // has to name the framing.
  EXPECT_EQ("switch 1 vertical low framing E1", sent[1]["command"]);
  EXPECT_EQ(true, sent[1]["repeat"]);
  const nlohmann::json& summary = lines[lines.size() - 2];
  EXPECT_EQ("summary", summary["event"]);
  EXPECT_EQ("filter", summary["road"]);
  EXPECT_EQ(2, summary["requests"]["DeviceControl KSPROPSETID_FilterDiSEqC"]["requests"]);
  const nlohmann::json& verdict = lines.back();
  EXPECT_EQ("verdict", verdict["event"]);
  EXPECT_EQ(true, verdict["drives"]);
  EXPECT_EQ("filter", verdict["road"]);
  EXPECT_EQ("mac", verdict["identifiedBy"]);
  EXPECT_EQ(true, verdict["diseqcAccepted"]);
  EXPECT_EQ(true, verdict["referencesBack"]);
  // Before and after are compared with each other, so the test does not depend on how many
  // references the filter starts with.
  EXPECT_EQ(verdict["filterReferences"]["before"], verdict["filterReferences"]["after"]);
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace

namespace {

// The page --timeline writes for a tuner: a name from the driver with markup in it is text, and the
// run is drawn with each transmission as long as the driver held it.
TEST_F(ProbeTrace, ThePageOfATunerWhoseNameHoldsMarkup) {
  FakeTuner tuner(Road::PinA);
  CapturedTrace captured;
  const std::string label = "tuner 0 \"<script>alert('x')</script> & Co\"";
  const std::string path = std::string(BDAEXT_PROBE_PAGES_DIR) + "/markup-in-name.html";
  captured.trace().Start();
  {
    // The page watches the trace from here to the end of the block, so it has to exist before the
    // probe runs and be written before the block closes.
    probe_run::TunerPage page(captured.trace(), path, "bdaext-probe: " + label);
    const probe_verdict::TunerResult result =
        probe_run::ProbeTuner(*plugin_, tuner.filter(), SwitchToLnb1(), label, captured.trace());
    EXPECT_TRUE(result.driven);
    page.Write();
  }
  captured.trace().Emit(tools::HostEvent("after", "the page"));  // the page no longer watches
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "cannot read " << path;
  std::ostringstream read;
  read << file.rdbuf();
  const std::string html = read.str();
  // The page has scripts of its own, so the search is for the label's script and not for any
  // script tag.
  EXPECT_EQ(std::string::npos, html.find("<script>alert"));
  EXPECT_NE(std::string::npos,
            html.find("<title>bdaext-probe: tuner 0 &quot;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt; "
                      "&amp; Co&quot;</title>"));
  EXPECT_NE(std::string::npos, html.find("<p class=\"verdict\">verdict: tuner 0 &quot;&lt;script&gt;"));
  // The chart as the page's script draws it: its data, the JSON in the page's data script.
  const std::string open = "<script type=\"application/json\" id=\"timeline-data\">";
  const std::size_t data = html.find(open);
  ASSERT_NE(std::string::npos, data);
  const std::size_t from = data + open.size();
  // Takes the text from the end of the opening tag up to the next closing tag. An unescaped
  // closing tag inside the data would cut it short and make the parse throw.
  const nlohmann::json chart = nlohmann::json::parse(html.substr(from, html.find("</script>", from) - from));
  // Counts the chart's elements of one kind; with a field given, only those that carry it. The
  // null test comes first so that contains is not called with a null name.
  auto count = [&](const char* kind, const char* field) {
    std::size_t found = 0;
    for (const nlohmann::json& element : chart["elements"]) {
      if (element["kind"] == kind && (field == nullptr || element.contains(field))) ++found;
    }
    return found;
  };
  EXPECT_EQ(4u, count("host-call", nullptr));  // creation, GetInfo, SendDiSEqC, destruction
  // The command is sent twice, so two transmissions are drawn, and the next line requires that
  // both carry the measured time.
  EXPECT_EQ(2u, count("transmission", nullptr));
  EXPECT_EQ(2u, count("transmission", "held"));  // the probe measured how long the driver held each
  EXPECT_EQ(std::string::npos, html.find("after the page"));
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
