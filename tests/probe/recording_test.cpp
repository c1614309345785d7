// The probe's recordings over the fake tuners, made by the code bdaext-probe --record runs: each
// reads back as written, holds the remote's window as long as the host listened, and agrees with the
// one committed in tests/sim/recorded/ on everything but what depends on timing (times, idle polls,
// how long the remote window was) and the origin (the plug-in's sum changes with every build of it).
// With BDAEXT_PROBE_UPDATE=1 the committed files are written anew instead; the simulator's tests
// replay each of them with --check.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <variant>

#include "probe_fixture.h"
#include "recording_fixture.h"
#include "tests/support/uneven_reads.h"
#include "tools/probe/options.h"
#include "tools/probe_capture/recording_file.h"
#include "tools/probe_capture/recording_origin.h"
#include "tools/recording/recording_json.h"
#include "tools/request_words/names.h"
#include "tools/trace/request_event.h"

namespace {

using probe_test::CapturedTrace;
using probe_test::Case;
using probe_test::Command;
using probe_test::FakeTuner;
using probe_test::ProbeRecording;
using probe_test::Road;

// What must agree between two recordings of the same tuner, as the simulator's JSON.
std::string Comparable(tools::Recording recording) {
  recording.description.clear();
  recording.origin = {};
  std::vector<tools::RecordedEvent> kept;
  for (tools::RecordedEvent& event : recording.events) {
    const auto* request = std::get_if<tools::DriverRequest>(&event.what);
    if (request != nullptr && tools::RequestEvent(*request).meaning.idle) continue;
    if (auto* action = std::get_if<tools::HostAction>(&event.what)) action->durationMs = 0;
    event.timeMs = 0;
    if (event.heldMs) event.heldMs = 0;  // how long the driver held it depends on timing; that it is there does not
    event.count = 1;
    // A pause's re-check sleeps are as many as the machine needed.
    std::vector<tools::WaitRequest> asked;
    for (const tools::WaitRequest& wait : event.waits) {
      const bool recheck = wait.call == tools::WaitRequest::Call::Sleep && !asked.empty() &&
                           asked.back().call == tools::WaitRequest::Call::Sleep;
      if (!recheck) asked.push_back(wait);
    }
    event.waits = std::move(asked);
    kept.push_back(std::move(event));
  }
  // The streams interleave by timing: each is compared in its own order.
  std::stable_sort(kept.begin(), kept.end(), [](const tools::RecordedEvent& a, const tools::RecordedEvent& b) {
    return a.stream == tools::Stream::Host && b.stream == tools::Stream::Worker;
  });
  recording.events = std::move(kept);
  return tools::RecordingJson(recording);
}

// The remote's window as recorded: at least as long as the host listened (its wait ends once less
// than a millisecond is left), and over before the host's next call (its destruction) began; none
// where the host did not listen, or had no instance to listen with.
void ExpectWindowAsListened(const tools::Recording& made, std::chrono::milliseconds listened) {
  bool created = false;
  const tools::RecordedEvent* window = nullptr;
  for (const tools::RecordedEvent& event : made.events) {
    const auto* action = std::get_if<tools::HostAction>(&event.what);
    if (action == nullptr || event.stream != tools::Stream::Host) continue;
    if (action->kind == tools::HostAction::Kind::Create) created = action->result;
    if (action->kind == tools::HostAction::Kind::RemoteWindow) {
      window = &event;
    } else if (window != nullptr) {
      EXPECT_LE(window->timeMs + std::get<tools::HostAction>(window->what).durationMs, event.timeMs + 1e-6)
          << "the window ends after the host's next call began";
      break;
    }
  }
  ASSERT_EQ(window != nullptr, created && listened.count() > 0);
  if (window != nullptr) {
    EXPECT_GE(std::get<tools::HostAction>(window->what).durationMs, static_cast<double>(listened.count() - 1));
  }
}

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

  probe_run::HostActions road;
  road.diseqc = Command("switch 1 vertical low", 1, 0);
  road.remote = std::chrono::milliseconds(300);
  probe_run::HostActions goTo;
  goTo.diseqc = Command("goto 3", 3, 15);
  probe_run::HostActions listen;
  listen.remote = std::chrono::milliseconds(2500);
  // Remote reads that come short and fail, on each road.
  FakeTuner unevenPin(Road::PinA);
  unevenPin.propertySet().ScriptRemote(fakes::UnevenReads(Road::PinA));
  FakeTuner unevenFilter(Road::Filter);
  unevenFilter.driver().ScriptRemoteReports(fakes::UnevenReads(Road::Filter));
  probe_run::HostActions listenAWhile;
  listenAWhile.remote = std::chrono::milliseconds(1000);
  // What a user records first, as the README has it, with the repeat and pause a host sends and a
  // while of the remote: on each road.
  FakeTuner userPin(Road::PinA);
  FakeTuner userFilter(Road::Filter);
  probe_run::HostActions user;
  user.diseqc = Command("switch 2 horizontal high", 2, 20);
  user.remote = std::chrono::milliseconds(2000);
  const Case cases[] = {
      {"pin-a", [&] { return pinA.filter(); }, road},
      {"pin-b", [&] { return pinB.filter(); }, road},
      {"filter", [&] { return filter.filter(); }, road},
      {"other-vendor", [&] { return &foreign.filter; }, road},
      {"remote-held", [&] { return held.filter(); }, listen},
      {"diseqc-repeats", [&] { return repeats.filter(); }, goTo},
      {"remote-uneven-reads-pin", [&] { return unevenPin.filter(); }, listenAWhile},
      {"remote-uneven-reads-filter", [&] { return unevenFilter.filter(); }, listenAWhile},
      {"user-first-recording-pin", [&] { return userPin.filter(); }, user},
      {"user-first-recording-filter", [&] { return userFilter.filter(); }, user},
  };
  const char* update = std::getenv("BDAEXT_PROBE_UPDATE");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const tools::Recording made = Record(c, c.tuner());
    ExpectWindowAsListened(made, c.actions.remote);
    const std::string path = std::string(BDAEXT_RECORDED_DIR) + "/" + c.name + ".json";
    // What the probe wrote reads back as the same recording; its origin, which Comparable clears,
    // too: the probe's and the plug-in's versions differ ("1.1.0" and "1.1.0.0"), so a swap shows.
    const tools::Recording back = tools::ParseRecording(tools::RecordingJson(made));
    EXPECT_EQ(Comparable(made), Comparable(back));
    for (const tools::RecordingOrigin* origin : {&made.origin, &back.origin}) {
      EXPECT_EQ(origin->probeVersion, probe_capture::ProbeVersion());
      EXPECT_EQ(origin->pluginVersion, pluginFile_.version);
      EXPECT_NE(origin->probeVersion, origin->pluginVersion);
      EXPECT_EQ(origin->pluginSha256, pluginFile_.sha256);
      EXPECT_EQ(origin->tunerName, std::string("fake ") + c.name);
      EXPECT_EQ(origin->devicePath, std::string("\\\\?\\fake#") + c.name);
    }
    if (update != nullptr && std::string(update) == "1") {
      probe_capture::WriteRecordingFile(path, made);
      continue;
    }
    std::ifstream file(path, std::ios::binary);
    ASSERT_TRUE(file) << "cannot read " << path;
    std::ostringstream committed;
    committed << file.rdbuf();
    EXPECT_EQ(Comparable(tools::ParseRecording(committed.str())), Comparable(made)) << "against " << path;
  }
  for (FakeTuner* tuner : {&pinA, &pinB, &filter, &repeats, &held, &unevenPin, &unevenFilter, &userPin, &userFilter})
    EXPECT_TRUE(tuner->refsAtStart());
  EXPECT_TRUE(foreign.refsAtStart());
}

// A remote read as the recording holds it, and its line in the trace (the probe's and the replay's).
struct Read {
  HRESULT result;
  ULONG bytesReturned;
  const char* buffer;  // as the driver left it
  std::string line;
};

// The short and failed reads are recorded as the driver gave them: each poll's result, the bytes it
// said it returned and the buffer as it left it (a pin read that writes no code leaves the no-key code
// the plug-in preset, so no key comes of it), the commands the plug-in made of them; the trace says
// which reads came short, live and as replayed.
TEST_F(ProbeRecording, ShortAndFailedReadsAsTheDriverGaveThem) {
  struct Uneven {
    Road road;
    std::vector<Read> reads;
    std::vector<std::string> commands;
  };
  const std::string pin = "pin 0 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE";
  const std::string filter = "DeviceControl KSPROPSETID_FilterRemote in 24 out 4";
  const Uneven roads[] = {
      {Road::PinA,
       {{S_OK, 8, "01 00 00 00 09 00 00 00", pin + " -> 0x00000009 S_OK"},
        {S_OK, 4, "01 00 00 00 FF FF 00 00", pin + " -> no key 0x0000FFFF (4 of 8 bytes returned) S_OK"},
        {E_FAIL, 0, "01 00 00 00 FF FF 00 00", pin + " E_FAIL"},
        {S_OK, 0, "01 00 00 00 FF FF 00 00", pin + " -> no key 0x0000FFFF (0 of 8 bytes returned) S_OK"},
        {S_OK, 8, "01 00 00 00 1F 00 00 00", pin + " -> 0x0000001F S_OK"},
        {S_OK, 8, "01 00 00 00 FF FF 00 00", pin + " -> no key 0x0000FFFF S_OK"}},
       {"VOL+", "OK"}},
      {Road::Filter,
       {{S_OK, 4, "09 00 00 00", filter + " -> 0x00000009 S_OK"},
        {S_OK, 2, "1F 00 00 00", filter + " -> 0x0000001F (2 of 4 bytes returned) S_OK"},
        {E_FAIL, 0, "FF 00 00 00", filter + " E_FAIL"},
        {S_OK, 0, "FF 00 00 00", filter + " -> no key 0x000000FF (0 of 4 bytes returned) S_OK"},
        {S_OK, 4, "FF 00 00 00", filter + " -> no key 0x000000FF S_OK"}},
       {"VOL+", "OK"}},
  };
  for (const Uneven& c : roads) {
    SCOPED_TRACE(tools::RoadName(c.road));
    FakeTuner tuner(c.road);
    if (c.road == Road::Filter) {
      tuner.driver().ScriptRemoteReports(fakes::UnevenReads(c.road));
    } else {
      tuner.propertySet().ScriptRemote(fakes::UnevenReads(c.road));
    }
    probe_run::HostActions listen;
    listen.remote = std::chrono::milliseconds(1000);
    CapturedTrace captured;
    const tools::Recording made = tools::ParseRecording(
        tools::RecordingJson(Record({"uneven", [&] { return tuner.filter(); }, listen}, tuner.filter(), captured)));
    std::vector<std::string> reads;
    std::vector<std::string> commands;
    for (const tools::RecordedEvent& event : made.events) {
      if (const auto* action = std::get_if<tools::HostAction>(&event.what)) {
        if (action->kind == tools::HostAction::Kind::Command) commands.push_back(action->name);
        continue;
      }
      const tools::Event decoded = tools::RequestEvent(std::get<tools::DriverRequest>(event.what));
      const auto& request = std::get<tools::DriverRequest>(event.what);
      if (!decoded.meaning.remotePoll || reads.size() == c.reads.size()) continue;
      reads.push_back(tools::ResultName(request.result) + " " + std::to_string(request.bytesReturned) + " " +
                      tools::Hex(request.answer) + " | " + decoded.text);
    }
    std::vector<std::string> expected;
    for (const Read& read : c.reads) {
      expected.push_back(tools::ResultName(read.result) + " " + std::to_string(read.bytesReturned) + " " + read.buffer +
                         " | " + read.line);
      // The probe's own line for each read that is not folded with the idle ones.
      if (read.line.find(" no key ") != std::string::npos) continue;
      const std::string text = captured.text();
      EXPECT_NE(std::string::npos, text.find("] driver " + read.line + "\n")) << read.line << " not in\n" << text;
    }
    EXPECT_EQ(expected, reads);
    EXPECT_EQ(c.commands, commands);
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

}  // namespace
