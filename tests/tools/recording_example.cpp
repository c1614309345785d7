// The recording's tests' good example, and its JSON with one thing changed.
#include "tests/tools/recording_example.h"

#include <gtest/gtest.h>

#include <cstring>

#include "device/property_sets.h"
#include "tools/recording/recording_json.h"

namespace tools::example {

// Builds a small recording with known contents and gives its JSON with one piece of text replaced,
// so that a test can spoil a single spot in a good file. Example assembles the recording afresh on
// each call; Changed adds two idle polls to it, turns it into JSON once and edits a copy. IdlePoll
// and Bytes supply parts of the entries.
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
  // The answer is raw bytes, so the code goes in at its field's offset; the rest of the value
  // stays zero.
  std::memcpy(poll.answer.data() + offsetof(bdaext::TunerExtRemoteValue, code), &code, sizeof(code));
  poll.bytesReturned = sizeof(bdaext::TunerExtRemoteValue);
  return poll;
}

WaitRequest StopEventWait(WaitRequest::Ended ended) {
  WaitRequest wait;
  wait.call = WaitRequest::Call::WaitForSingleObject;
  wait.object = WaitRequest::Object::Event;
  wait.number = 1;
  wait.timeoutMs = 100;
  wait.ended = ended;
  return wait;
}

Recording Example() {
  Recording recording;
  recording.description = "pin-road tuner \"A\"";
  // Each field a value of its own, that reads otherwise backwards too, so that two swapped fields show.
  recording.origin = {"2.0.3", "1.4.7.9", "0123456789abcdef0123456789ABCDEF00112233445566778899aabbccddeeff", "Tuner 1",
                      "\\\\?\\pci#ven_1234"};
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
  WaitRequest pause;
  pause.timeoutMs = 20;
  WaitRequest recheck;
  recheck.timeoutMs = 1;
  recording.Add({2.0, Stream::Host, 1, diseqc, std::nullopt, {pause, recheck}});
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
  WaitRequest join;
  join.call = WaitRequest::Call::WaitForSingleObject;
  join.object = WaitRequest::Object::Thread;
  join.number = 1;
  join.timeoutMs = INFINITE;
  join.ended = WaitRequest::Ended::Signalled;
  recording.Add({20005.0, Stream::Host, 1, destroy, std::nullopt, {join}});
  recording.WaitsAfter(Stream::Worker) = {StopEventWait(WaitRequest::Ended::Signalled)};
  return recording;
}

std::string Changed(const std::string& from, const std::string& to) {
  static const std::string good = [] {
    Recording recording = Example();
    recording.Add({100, Stream::Worker, 1, IdlePoll(), std::nullopt, {StopEventWait(WaitRequest::Ended::TimedOut)}});
    recording.Add({200, Stream::Worker, 1, IdlePoll(), std::nullopt, {StopEventWait(WaitRequest::Ended::TimedOut)}});
    return RecordingJson(recording);
  }();
  std::string text = good;
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// A poll's value one byte longer than any buffer the reader takes.
const std::string kLongValue = [] {
  std::string value = "\"value\":\"00";
  // The string above already holds the first byte, so counting from 1 adds 4096 more and makes
  // 4097.
  for (int i = 1; i < 4097; ++i) value += " 00";
  return value + "\"";
}();

}  // namespace tools::example
