// The probe's recordings over the fake tuners, made by the code bdaext-probe --record runs: each
// reads back as written, and agrees with the one committed in tests/sim/recorded/ on everything but
// what depends on timing (times, idle polls, how long the remote window was) and the origin (the
// plug-in's sum changes with every build of it). With BDAEXT_PROBE_UPDATE=1 the committed files are
// written anew instead; the simulator's tests replay each of them with --check.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "options.h"
#include "probe_fixture.h"
#include "recording_file.h"
#include "recording_origin.h"
#include "tools/recording/recording_json.h"

namespace {

using probe_test::CapturedTrace;
using probe_test::FakeTuner;
using probe_test::Road;

// What must agree between two recordings of the same tuner, as the simulator's JSON.
std::string Comparable(tools::Recording recording) {
  recording.description.clear();
  recording.origin = {};
  std::vector<tools::RecordedEvent> kept;
  for (tools::RecordedEvent& event : recording.events) {
    const auto* request = std::get_if<tools::DriverRequest>(&event.what);
    if (request != nullptr && tools::DecodeRecorded(*request).idle) continue;
    if (auto* action = std::get_if<tools::HostAction>(&event.what)) action->durationMs = 0;
    event.timeMs = 0;
    if (event.heldMs) event.heldMs = 0;  // how long the driver held it depends on timing; that it is there does not
    event.count = 1;
    kept.push_back(std::move(event));
  }
  // The streams interleave by timing: each is compared in its own order.
  std::stable_sort(kept.begin(), kept.end(), [](const tools::RecordedEvent& a, const tools::RecordedEvent& b) {
    return a.stream == tools::Stream::Host && b.stream == tools::Stream::Worker;
  });
  recording.events = std::move(kept);
  return tools::RecordingJson(recording);
}

probe::DiSEqCRequest Command(const char* name, int count, int pauseMs) {
  std::string error;
  std::optional<probe::DiSEqCRequest> request = probe::ParseDiSEqC(name, error);
  EXPECT_TRUE(request) << error;
  if (!request) return probe::DiSEqCRequest{};
  request->count = count;
  request->pauseMs = pauseMs;
  return *request;
}

// One committed recording: the fake tuner, and what the host does with it.
struct Case {
  const char* name;  // tests/sim/recorded/<name>.json
  std::function<IBaseFilter*()> tuner;
  probe::HostActions actions;
};

class ProbeRecording : public testing::Test {
 protected:
  void SetUp() override {
    plugin_ = probe_test::LoadShipped();
    ASSERT_TRUE(plugin_);
    pluginFile_ = probe::DescribePluginFile(plugin_->path());
    ASSERT_EQ("", pluginFile_.error);
    offline_.result = plugin_->exports().offlineInfo(nullptr, &offline_.info);
  }

  // The recording as bdaext-probe --record writes it for tuner 0.
  tools::Recording Record(const Case& c, IBaseFilter* filter) {
    CapturedTrace captured;
    captured.trace().Start();
    const std::string label = std::string("tuner 0 \"fake ") + c.name + "\"";
    probe::TunerResult result = probe::ProbeTuner(*plugin_, filter, c.actions, label, captured.trace());
    EXPECT_TRUE(result.referencesBack());
    return probe::FinishRecording(std::move(result.recording), offline_, pluginFile_, label,
                                  std::string("fake ") + c.name, std::string("\\\\?\\fake#") + c.name);
  }

  std::unique_ptr<probe::ProbedPlugin> plugin_;
  probe::PluginFile pluginFile_;
  probe::OfflineInfo offline_;
};

TEST_F(ProbeRecording, TheCommittedRecordingsAreWhatTheProbeRecords) {
  FakeTuner pinA(Road::PinA);
  FakeTuner pinB(Road::PinB);
  FakeTuner filter(Road::Filter);
  FakeTuner repeats(Road::Filter);
  fakes::ForeignTuner foreign;
  FakeTuner held(Road::PinA);
  // VOL+ pressed, then held for seven polls: the press and, after five swallowed held reports, two
  // repeats.
  std::vector<fakes::RemoteReport> script{{S_OK, 0x09}};
  script.insert(script.end(), 7, fakes::RemoteReport{S_OK, bdaext::kTunerExtKeyHeld});
  script.push_back({S_OK, 0xFFFF});
  held.propertySet().ScriptRemote(script);

  probe::HostActions road;
  road.diseqc = Command("switch 1 vertical low", 1, 0);
  road.remote = std::chrono::milliseconds(300);
  probe::HostActions goTo;
  goTo.diseqc = Command("goto 3", 3, 15);
  probe::HostActions listen;
  listen.remote = std::chrono::milliseconds(2500);
  const Case cases[] = {
      {"pin-a", [&] { return pinA.filter(); }, road},
      {"pin-b", [&] { return pinB.filter(); }, road},
      {"filter", [&] { return filter.filter(); }, road},
      {"other-vendor", [&] { return &foreign.filter; }, road},
      {"remote-held", [&] { return held.filter(); }, listen},
      {"diseqc-repeats", [&] { return repeats.filter(); }, goTo},
  };
  const char* update = std::getenv("BDAEXT_PROBE_UPDATE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::Recording made = Record(c, c.tuner());
    const std::string path = std::string(BDAEXT_RECORDED_DIR) + "/" + c.name + ".json";
    // What the probe wrote reads back as the same recording; its origin, which Comparable clears,
    // too: the probe's and the plug-in's versions differ ("1.1.0" and "1.1.0.0"), so a swap shows.
    const tools::Recording back = tools::ParseRecording(tools::RecordingJson(made));
    EXPECT_EQ(Comparable(made), Comparable(back));
    for (const tools::RecordingOrigin* origin : {&made.origin, &back.origin}) {
      EXPECT_EQ(origin->probeVersion, probe::ProbeVersion());
      EXPECT_EQ(origin->pluginVersion, pluginFile_.version);
      EXPECT_NE(origin->probeVersion, origin->pluginVersion);
      EXPECT_EQ(origin->pluginSha256, pluginFile_.sha256);
      EXPECT_EQ(origin->tunerName, std::string("fake ") + c.name);
      EXPECT_EQ(origin->devicePath, std::string("\\\\?\\fake#") + c.name);
    }
    if (update != nullptr && std::string(update) == "1") {
      std::string error;
      EXPECT_TRUE(probe::WriteRecordingFile(path, made, error)) << error;
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << path;
    std::ostringstream committed;
    committed << file.rdbuf();
    EXPECT_EQ(Comparable(tools::ParseRecording(committed.str())), Comparable(made)) << "against " << path;
  }
  for (FakeTuner* tuner : {&pinA, &pinB, &filter, &repeats, &held}) EXPECT_TRUE(tuner->refsAtStart());
  EXPECT_TRUE(foreign.refsAtStart());
}

}  // namespace
