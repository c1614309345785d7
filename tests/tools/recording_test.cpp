// The recording's model and its JSON form: what the writer puts down the reader gives back, idle
// polls fold into a count when their waits agree, a version-1 recording reads without waits, and
// which requests are reads of the remote receiver.
#include <gtest/gtest.h>

#include <cstring>

#include "device/property_sets.h"
#include "tests/tools/recording_example.h"
#include "tools/recording/recording_json.h"
#include "tools/request_words/request_decoding.h"
#include "tools/trace/request_event.h"

namespace tools {
namespace {

using example::Bytes;
using example::Example;
using example::IdlePoll;

// Six events are added and five stay: the idle poll at 200 joins the one at 100.
TEST(Recording, IdlePollsInARowOfOneStreamFoldIntoACount) {
  Recording recording;
  recording.Add({100, Stream::Worker, 1, IdlePoll()});
  HostAction info;
  info.kind = HostAction::Kind::GetInfo;
  recording.Add({150, Stream::Host, 1, info});  // the host's stream does not break the worker's row
  recording.Add({200, Stream::Worker, 1, IdlePoll()});
  DriverRequest key = IdlePoll();
  // Turns an idle poll's answer into a key press by changing the two bytes of the code, low byte
  // first: FF FF becomes 09 00.
  key.answer[offsetof(bdaext::TunerExtRemoteValue, code)] = 0x09;
  key.answer[offsetof(bdaext::TunerExtRemoteValue, code) + 1] = 0;
  recording.Add({300, Stream::Worker, 1, key});
  recording.Add({400, Stream::Worker, 1, key});  // a key is never folded
  recording.Add({500, Stream::Worker, 1, IdlePoll()});
  // Fatal, so that the indexes below are sure to exist.
  ASSERT_EQ(recording.events.size(), 5u);
  EXPECT_EQ(recording.events[0].count, 2);
  // The folded entry keeps the time of its first poll.
  EXPECT_EQ(recording.events[0].timeMs, 100);
  EXPECT_EQ(recording.events[2].count, 1);
  EXPECT_EQ(recording.events[3].count, 1);
  // The keys ended the row, so this idle poll starts an entry of its own.
  EXPECT_EQ(recording.events[4].count, 1);
}

// Add knows each stream's last event without looking back over the others (a day's host calls
// between two idle polls would make each poll cost the day), and follows events a reader put into
// the list itself: an idle poll folds into the stream's last event, wherever it came from.
TEST(Recording, AddFindsTheStreamsLastEventHoweverItCame) {
  Recording recording;
  HostAction info;
  info.kind = HostAction::Kind::GetInfo;
  EXPECT_EQ(recording.Add({100, Stream::Worker, 1, IdlePoll()}), 0u);
  for (int i = 0; i < 3; ++i) recording.events.push_back({150.0 + i, Stream::Host, 1, info});
  recording.events.push_back({300, Stream::Worker, 1, IdlePoll()});
  EXPECT_EQ(recording.Add({400, Stream::Worker, 1, IdlePoll()}), 4u);
  EXPECT_EQ(recording.Add({450, Stream::Host, 1, info}), 5u);
  EXPECT_EQ(recording.Add({500, Stream::Worker, 1, IdlePoll()}), 4u);
  EXPECT_EQ(recording.events[0].count, 1);
  EXPECT_EQ(recording.events[4].count, 3);
  // A list made shorter is followed afresh.
  recording.events.resize(1);
  EXPECT_EQ(recording.Add({600, Stream::Host, 1, info}), 1u);
  EXPECT_EQ(recording.Add({700, Stream::Worker, 1, IdlePoll()}), 0u);
  EXPECT_EQ(recording.events[0].count, 2);
}

TEST(Recording, IdlePollsAfterOtherWaitsDoNotFold) {
  Recording recording;
  const WaitRequest timedOut = example::StopEventWait(WaitRequest::Ended::TimedOut);
  WaitRequest shorter = timedOut;
  shorter.timeoutMs = 50;
  recording.Add({100, Stream::Worker, 1, IdlePoll(), std::nullopt, {timedOut}});
  recording.Add({200, Stream::Worker, 1, IdlePoll(), std::nullopt, {timedOut}});
  recording.Add({250, Stream::Worker, 1, IdlePoll(), std::nullopt, {shorter}});
  recording.Add({260, Stream::Worker, 1, IdlePoll()});
  ASSERT_EQ(recording.events.size(), 3u);
  EXPECT_EQ(recording.events[0].count, 2);
  EXPECT_EQ(recording.events[1].waits, std::vector<WaitRequest>{shorter});
  EXPECT_TRUE(recording.events[2].waits.empty());
}

// A recording made before the plug-in's waits were recorded reads, and says it has none.
TEST(Recording, VersionOneReadsWithoutWaits) {
  Recording written = Example();
  written.version = 1;
  for (RecordedEvent& event : written.events) event.waits.clear();
  written.WaitsAfter(Stream::Worker).clear();
  const std::string text = RecordingJson(written);
  ASSERT_EQ(text.rfind("{\n  \"version\": 1,\n", 0), 0u);
  const Recording read = ParseRecording(text);
  EXPECT_FALSE(read.waitsRecorded());
  EXPECT_EQ(read.events.size(), written.events.size());
  EXPECT_EQ(RecordingJson(read), text);
  EXPECT_TRUE(ParseRecording(RecordingJson(Example())).waitsRecorded());
}

// A recorded poll decodes as the trace decoded it when it was made: a short one (the driver returned
// fewer bytes than the value holds) keeps its mark on both roads, and one returned whole has none.
TEST(Recording, ARecordedShortPollKeepsItsMarkOnEitherRoad) {
  DriverRequest pin = IdlePoll();
  DriverRequest filter;
  filter.kind = DriverRequest::Kind::DeviceControl;
  filter.ioControl = IOCTL_KS_PROPERTY;
  filter.sent.assign(sizeof(bdaext::FilterRequestHeader), 0);
  std::memcpy(filter.sent.data(), &bdaext::KSPROPSETID_FilterRemote, sizeof(GUID));
  TakeFilterHeader(filter);
  filter.answer = {0xFF, 0, 0, 0};
  filter.bytesReturned = sizeof(bdaext::FilterRemoteCode);
  struct Case {
    DriverRequest request;
    ULONG returned;
    const char* mark;  // empty: none
  };
  const Case cases[] = {
      {pin, 8, ""},
      {pin, 4, " (4 of 8 bytes returned) "},
      {filter, 4, ""},
      {filter, 2, " (2 of 4 bytes returned) "},
  };
  for (Case c : cases) {
    c.request.bytesReturned = c.returned;
    const Event event = RequestEvent(c.request);
    SCOPED_TRACE(event.text);
    const bool marked = *c.mark != '\0';
    EXPECT_TRUE(event.meaning.idle);
    EXPECT_EQ(event.meaning.shortPoll, marked);
    EXPECT_EQ(event.text.find(marked ? c.mark : "bytes returned") != std::string::npos, marked);
  }
}

// Whether a request reads the remote receiver: the remote code on either pin set, whatever its buffer
// holds, the remote's property on the filter, and nothing else the plug-in asks; its trace line (and
// so the summary and the page) takes it for what the recording and --check take it for.
TEST(Recording, OnlyAReadOfTheReceiverIsARemotePoll) {
  auto onFilter = [](const GUID& set) {
    DriverRequest filter;
    filter.kind = DriverRequest::Kind::DeviceControl;
    filter.ioControl = IOCTL_KS_PROPERTY;
    filter.sent.assign(sizeof(bdaext::FilterRequestHeader), 0);
    std::memcpy(filter.sent.data(), &set, sizeof(GUID));
    TakeFilterHeader(filter);
    return filter;
  };
  auto changed = [](DriverRequest request, DriverRequest::Kind kind, const GUID& set, DWORD id) {
    request.kind = kind;
    request.set = set;
    request.id = id;
    return request;
  };
  using K = DriverRequest::Kind;
  DriverRequest shortBuffer = IdlePoll();
  shortBuffer.answer.resize(4);
  const struct {
    const char* what;
    DriverRequest request;
    bool poll;
  } cases[] = {
      {"pin-a remote code", IdlePoll(), true},
      {"pin-b remote code", changed(IdlePoll(), K::Get, bdaext::KSPROPSETID_TunerExtB, bdaext::TUNEREXT_REMOTE_CODE),
       true},
      {"pin-a remote code in a buffer too short for its value", shortBuffer, true},
      {"pin-a other property", changed(IdlePoll(), K::Get, bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_PROP1),
       false},
      {"pin-a remote code set",
       changed(IdlePoll(), K::Set, bdaext::KSPROPSETID_TunerExtA, bdaext::TUNEREXT_REMOTE_CODE), false},
      {"remote code of another set",
       changed(IdlePoll(), K::Get, bdaext::KSPROPSETID_FilterRemote, bdaext::TUNEREXT_REMOTE_CODE), false},
      {"filter remote", onFilter(bdaext::KSPROPSETID_FilterRemote), true},
      {"filter MAC", onFilter(bdaext::KSPROPSETID_FilterMac), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(IsRemotePoll(c.request), c.poll);
    EXPECT_EQ(RequestEvent(c.request).meaning.remotePoll, c.poll);
  }
}

TEST(Recording, WhatIsWrittenReadsBackTheSame) {
  Recording written = Example();
  written.Add({100, Stream::Worker, 1, IdlePoll(), 0.2});
  written.Add({200, Stream::Worker, 1, IdlePoll(), 0.4});  // folded: the longest holding stays
  const std::string text = RecordingJson(written);
  const Recording read = ParseRecording(text);
  EXPECT_EQ(read.description, written.description);
  EXPECT_EQ(read.origin.probeVersion, "2.0.3");
  EXPECT_EQ(read.origin.pluginVersion, "1.4.7.9");
  EXPECT_EQ(read.origin.pluginSha256, written.origin.pluginSha256);
  EXPECT_EQ(read.origin.tunerName, "Tuner 1");
  EXPECT_EQ(read.origin.devicePath, written.origin.devicePath);
  ASSERT_EQ(read.device.pins.size(), 2u);
  EXPECT_EQ(read.device.pins[0].direction, PINDIR_INPUT);
  EXPECT_FALSE(read.device.pins[1].direction.has_value());
  EXPECT_EQ(read.device.pins[0].sets[0].queries[1].result, E_NOTIMPL);
  EXPECT_EQ(read.device.ksObjectAnswer, E_NOINTERFACE);
  ASSERT_EQ(read.device.filterRequests.size(), 1u);
  EXPECT_TRUE(read.device.filterRequests[0] == written.device.filterRequests[0]);
  ASSERT_EQ(read.events.size(), written.events.size());
  for (std::size_t i = 0; i < read.events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read.events[i].stream, written.events[i].stream);
    EXPECT_EQ(read.events[i].count, written.events[i].count);
    EXPECT_NEAR(read.events[i].timeMs, written.events[i].timeMs, 0.051);  // written to 0.1 ms
    EXPECT_TRUE(read.events[i].what == written.events[i].what);
    EXPECT_EQ(read.events[i].waits, written.events[i].waits);
    EXPECT_EQ(read.events[i].heldMs.has_value(), written.events[i].heldMs.has_value());
    if (read.events[i].heldMs) {
      EXPECT_NEAR(*read.events[i].heldMs, *written.events[i].heldMs, 0.051);
    }
  }
  EXPECT_EQ(read.WaitsAfter(Stream::Worker), written.WaitsAfter(Stream::Worker));
  EXPECT_TRUE(read.WaitsAfter(Stream::Host).empty());
  EXPECT_EQ(read.events[2].waits.size(), 2u);  // the pause and its re-check
  EXPECT_EQ(0.4, written.events.back().heldMs);
  EXPECT_NE(text.find("\"heldMs\":0.3"), std::string::npos);
  EXPECT_EQ(RecordingJson(read), text);  // and writes back byte for byte
  EXPECT_NE(text.find("\"text\":\"pin 0 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE -> no key"), std::string::npos);
}

}  // namespace
}  // namespace tools
