// The recording's model and its JSON form: what the writer puts down the reader gives back, idle
// polls fold into a count, and a file that is not a recording is refused with the field named.
#include <gtest/gtest.h>

#include <cstring>

#include "device/property_sets.h"
#include "tools/recording/recording_json.h"

namespace tools {
namespace {

std::vector<std::uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<std::uint8_t> bytes;
  for (int value : values) bytes.push_back(static_cast<std::uint8_t>(value));
  return bytes;
}

DriverRequest IdlePoll() {
  DriverRequest poll;
  poll.kind = DriverRequest::Kind::Get;
  poll.pin = 0;
  poll.set = bdaext::KSPROPSETID_TunerExtA;
  poll.id = bdaext::TUNEREXT_REMOTE_CODE;
  poll.instanceLength = bdaext::kTunerExtRemoteCodeInstanceLength;
  poll.answer.assign(sizeof(bdaext::TunerExtRemoteValue), 0);
  const std::uint32_t code = bdaext::kTunerExtNoKey;
  std::memcpy(poll.answer.data() + offsetof(bdaext::TunerExtRemoteValue, code), &code, sizeof(code));
  poll.bytesReturned = sizeof(bdaext::TunerExtRemoteValue);
  return poll;
}

Recording Example() {
  Recording recording;
  recording.description = "pin-road tuner \"A\"";
  recording.origin = {"1.1.0", "1.1.0", std::string(64, 'a'), "Tuner 1", "\\\\?\\pci#ven_1234"};
  RecordedPin pin;
  pin.direction = PINDIR_INPUT;
  pin.propertySetAnswer = S_OK;
  pin.sets.push_back({bdaext::KSPROPSETID_TunerExtA, {{0, KSPROPERTY_SUPPORT_GET, S_OK}, {2, 0, E_NOTIMPL}}});
  recording.device.pins.push_back(pin);
  recording.device.pins.push_back(RecordedPin{});
  recording.device.ksObjectAnswer = E_NOINTERFACE;
  DriverRequest mac;
  mac.kind = DriverRequest::Kind::DeviceControl;
  mac.ioControl = IOCTL_KS_PROPERTY;
  mac.sent.assign(sizeof(bdaext::FilterRequestHeader), 0);
  std::memcpy(mac.sent.data(), &bdaext::KSPROPSETID_FilterMac, sizeof(GUID));
  mac.set = bdaext::KSPROPSETID_FilterMac;
  mac.answer = Bytes({0x00, 0x18, 0xBD, 0x5A, 0x18, 0x4D});
  mac.bytesReturned = 6;
  recording.device.filterRequests.push_back(mac);

  HostAction create;
  create.result = true;
  recording.Add({0.5, Stream::Host, 1, create});
  DriverRequest query;
  query.kind = DriverRequest::Kind::QuerySupported;
  query.pin = 0;
  query.set = bdaext::KSPROPSETID_TunerExtA;
  query.support = KSPROPERTY_SUPPORT_SET;
  recording.Add({0.6, Stream::Host, 1, query, 0.3});  // the driver held it 0.3 ms
  HostAction diseqc;
  diseqc.kind = HostAction::Kind::DiSEqC;
  diseqc.bytes = Bytes({0xE0, 0x10, 0x38, 0xF0});
  diseqc.length = 4;
  diseqc.count = 2;
  diseqc.pauseMs = 20;
  diseqc.result = true;
  diseqc.after = Bytes({0xE1, 0x10, 0x38, 0xF0});
  recording.Add({2.0, Stream::Host, 1, diseqc});
  HostAction info;
  info.kind = HostAction::Kind::GetInfo;
  info.result = true;
  info.record.assign(33, 0x21);
  recording.Add({3.0, Stream::Host, 1, info});
  HostAction command;
  command.kind = HostAction::Kind::Command;
  command.name = "VOL+";
  recording.Add({400.25, Stream::Worker, 1, command});
  HostAction window;
  window.kind = HostAction::Kind::RemoteWindow;
  window.durationMs = 20000;
  recording.Add({5.0, Stream::Host, 1, window});
  HostAction destroy;
  destroy.kind = HostAction::Kind::Destroy;
  recording.Add({20005.0, Stream::Host, 1, destroy});
  return recording;
}

TEST(Recording, IdlePollsInARowOfOneStreamFoldIntoACount) {
  Recording recording;
  recording.Add({100, Stream::Worker, 1, IdlePoll()});
  HostAction info;
  info.kind = HostAction::Kind::GetInfo;
  recording.Add({150, Stream::Host, 1, info});  // the host's stream does not break the worker's row
  recording.Add({200, Stream::Worker, 1, IdlePoll()});
  DriverRequest key = IdlePoll();
  key.answer[offsetof(bdaext::TunerExtRemoteValue, code)] = 0x09;
  key.answer[offsetof(bdaext::TunerExtRemoteValue, code) + 1] = 0;
  recording.Add({300, Stream::Worker, 1, key});
  recording.Add({400, Stream::Worker, 1, key});  // a key is never folded
  recording.Add({500, Stream::Worker, 1, IdlePoll()});
  ASSERT_EQ(recording.events.size(), 5u);
  EXPECT_EQ(recording.events[0].count, 2);
  EXPECT_EQ(recording.events[0].timeMs, 100);
  EXPECT_EQ(recording.events[2].count, 1);
  EXPECT_EQ(recording.events[3].count, 1);
  EXPECT_EQ(recording.events[4].count, 1);
}

TEST(Recording, WhatIsWrittenReadsBackTheSame) {
  Recording written = Example();
  written.Add({100, Stream::Worker, 1, IdlePoll(), 0.2});
  written.Add({200, Stream::Worker, 1, IdlePoll(), 0.4});  // folded: the longest holding stays
  const std::string text = RecordingJson(written);
  const Recording read = ParseRecording(text);
  EXPECT_EQ(read.description, written.description);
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
    EXPECT_EQ(read.events[i].heldMs.has_value(), written.events[i].heldMs.has_value());
    if (read.events[i].heldMs) {
      EXPECT_NEAR(*read.events[i].heldMs, *written.events[i].heldMs, 0.051);
    }
  }
  EXPECT_EQ(0.4, written.events.back().heldMs);
  EXPECT_NE(text.find("\"heldMs\":0.3"), std::string::npos);
  EXPECT_EQ(RecordingJson(read), text);  // and writes back byte for byte
  EXPECT_NE(text.find("\"text\":\"pin 0 Get KSPROPSETID_TunerExtA:TUNEREXT_REMOTE_CODE -> no key"), std::string::npos);
}

// Each case changes one thing of a good recording; the error names the field and the reason.
TEST(Recording, BadFieldsAreRefusedWithTheirPath) {
  struct Case {
    const char* from;
    const char* to;
    const char* field;
    const char* reason;
  };
  const Case cases[] = {
      {"\"version\": 1", "\"version\": 2", "version", "version 2 is not the version this program reads (1)"},
      {"\"version\": 1,", "", "", "missing key \"version\""},
      {"\"tuner\":\"Tuner 1\",", "", "origin", "missing key \"tuner\""},
      {"\"stream\":\"worker\"", "\"stream\":\"other\"", "recorded.events[4].stream",
       "unknown stream (host or worker) \"other\""},
      {"\"times\":2", "\"times\":0", "recorded.events[7].times", "value 0 is out of range 1..1000000"},
      {"\"time\":0.5", "\"time\":-1", "recorded.events[0].time", "time -1 ms is outside 0..3600000"},
      {"\"event\":\"querySupported\"", "\"event\":\"launch\"", "recorded.events[1].event", "unknown event \"launch\""},
      {"\"support\":\"set\"", "\"support\":\"set\",\"value\":\"00\"", "recorded.events[1].value",
       "unknown key \"value\""},
      {"\"result\":\"E_NOTIMPL\"", "\"result\":\"E_MAYBE\"", "recorded.device.pins[0].sets[0].queries[1].result",
       "unknown result (S_OK, E_FAIL, ... or 0x........) \"E_MAYBE\""},
      {"\"output\":\"00 18", "\"output\":\"0 18", "recorded.device.filterRequests[0].output",
       "expected hexadecimal bytes such as \"E0 10 38 F0\", found \"0 18 BD 5A 18 4D\""},
      {"\"set\":\"KSPROPSETID_TunerExtA\",\"queries\"", "\"set\":\"filter\",\"queries\"",
       "recorded.device.pins[0].sets[0].set", "unknown property set \"filter\""},
      {"\"pauseMs\":20", "\"pauseMs\":-1", "recorded.events[2].pauseMs", "value -1 is out of range 0..10000"},
      {"\"count\":2,\"pauseMs\"", "\"count\":1001,\"pauseMs\"", "recorded.events[2].count",
       "value 1001 is out of range 0..1000"},
      {"\"kernelHandle\": false,", "", "recorded.device", "missing key \"kernelHandle\""},
      {"\"heldMs\":0.3", "\"heldMs\":-0.5", "recorded.events[1].heldMs", "time -0.5 ms is outside 0..3600000"},
      {"\"time\":0.5,", "\"time\":0.5,\"heldMs\":1,", "recorded.events[0].heldMs", "only a request takes \"heldMs\""},
  };
  Recording recording = Example();
  recording.Add({100, Stream::Worker, 1, IdlePoll()});
  recording.Add({200, Stream::Worker, 1, IdlePoll()});
  const std::string good = RecordingJson(recording);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    std::string text = good;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(c.from), c.to);
    try {
      ParseRecording(text);
      ADD_FAILURE() << "accepted";
    } catch (const FieldError& error) {
      EXPECT_EQ(error.field(), c.field);
      EXPECT_STREQ(error.what(), c.reason);
    }
  }
}

}  // namespace
}  // namespace tools
