// The waits the probe records: each of the plug-in's waits and sleeps with the event that follows
// it in its stream, and a DLL whose waits cannot be followed recorded without them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "probe_fixture.h"
#include "recording_fixture.h"
#include "tools/recording/recording_json.h"
#include "tools/trace/request_event.h"

namespace {

using probe_test::Command;
using probe_test::FakeTuner;
using probe_test::ProbeRecording;
using probe_test::Road;

// The waits the plug-in asked for go with the event that follows them in their stream: before each
// poll the worker's wait of 100 ms on its stop event, timed out; before the stop request (pin road)
// or after the worker's last event (filter road) the same wait, signalled by destruction; before a
// repeat the pause asked (20 ms, perhaps with a re-check of the counter after it); in destruction the
// host's wait without a time-out for the worker thread.
TEST_F(ProbeRecording, TheWaitsAreThePluginsOwn) {
  using Wait = tools::WaitRequest;
  const auto stopEvent = [](Wait::Ended ended) {
    Wait wait;
    wait.call = Wait::Call::WaitForSingleObject;
    wait.object = Wait::Object::Event;
    wait.number = 1;
    wait.timeoutMs = 100;
    wait.ended = ended;
    return wait;
  };
  Wait worker;
  worker.call = Wait::Call::WaitForSingleObject;
  worker.object = Wait::Object::Thread;
  worker.number = 1;
  worker.timeoutMs = INFINITE;
  worker.ended = Wait::Ended::Signalled;
  probe_run::HostActions actions;
  actions.diseqc = Command("switch 2 horizontal high", 2, 20);
  actions.remote = std::chrono::milliseconds(450);
  for (Road road : {Road::PinA, Road::Filter}) {
    SCOPED_TRACE(tools::RoadName(road));
    FakeTuner tuner(road);
    const tools::Recording made = tools::ParseRecording(
        tools::RecordingJson(Record({"waits", [&] { return tuner.filter(); }, actions}, tuner.filter())));
    EXPECT_TRUE(made.waitsRecorded());
    int polls = 0;
    int repeats = 0;
    bool destroyed = false;
    for (const tools::RecordedEvent& event : made.events) {
      SCOPED_TRACE(tools::RecordingJson(made));
      if (const auto* action = std::get_if<tools::HostAction>(&event.what)) {
        if (action->kind == tools::HostAction::Kind::Destroy) {
          EXPECT_EQ(std::vector<Wait>{worker}, event.waits);
          destroyed = true;
        } else {
          EXPECT_TRUE(event.waits.empty()) << tools::HostActionName(action->kind);
        }
        continue;
      }
      const tools::Event decoded = tools::RequestEvent(std::get<tools::DriverRequest>(event.what));
      if (decoded.meaning.remotePoll) {
        EXPECT_EQ(std::vector<Wait>{stopEvent(Wait::Ended::TimedOut)}, event.waits);
        polls += event.count;
      } else if (event.stream == tools::Stream::Worker) {
        // The receiver switched on at once, and off after the stop event.
        const bool stop = decoded.text.find(" stop (02) ") != std::string::npos;
        EXPECT_EQ(stop ? std::vector<Wait>{stopEvent(Wait::Ended::Signalled)} : std::vector<Wait>{}, event.waits)
            << decoded.text;
      } else if (decoded.text.find("(repeat)") != std::string::npos) {
        ++repeats;
        ASSERT_FALSE(event.waits.empty());
        EXPECT_EQ(Wait::Call::Sleep, event.waits.front().call);
        EXPECT_EQ(20u, event.waits.front().timeoutMs);
        for (const Wait& recheck : event.waits) EXPECT_EQ(Wait::Call::Sleep, recheck.call);
      } else {
        EXPECT_TRUE(event.waits.empty()) << decoded.text;
      }
    }
    EXPECT_GE(polls, 3);
    EXPECT_EQ(1, repeats);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(made.WaitsAfter(tools::Stream::Host).empty());
    const std::vector<Wait> after =
        road == Road::Filter ? std::vector<Wait>{stopEvent(Wait::Ended::Signalled)} : std::vector<Wait>{};
    EXPECT_EQ(after, made.WaitsAfter(tools::Stream::Worker));
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

// A DLL whose waits cannot be followed (it does not import them) gives a recording of the first
// version, without waits, and the trace says why.
TEST(ProbeWaits, ADllWithoutTheWaitImportsIsRecordedWithoutWaits) {
  tools::Result<std::unique_ptr<probe_hooks::ProbedPlugin>> loaded =
      probe_hooks::ProbedPlugin::Load("crashing-plugin.dll");
  ASSERT_TRUE(loaded) << loaded.error().what();
  const std::unique_ptr<probe_hooks::ProbedPlugin>& plugin = *loaded;
  EXPECT_FALSE(plugin->waitsTraced());
  EXPECT_NE(std::string::npos, plugin->waitsUntraced().find("the DLL does not import ")) << plugin->waitsUntraced();
  const std::unique_ptr<probe_hooks::ProbedPlugin> shipped = probe_test::LoadShipped();
  ASSERT_TRUE(shipped);
  EXPECT_TRUE(shipped->waitsTraced()) << shipped->waitsUntraced();
}

}  // namespace
