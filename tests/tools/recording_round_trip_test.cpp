// The recording's writer and reader as a pair: recordings generated from seeds (of either version),
// with every kind of event and wait, every result the tools name and results they have no name for
// (written in hex), property sets of their own (written as GUIDs) and strings a driver or a user
// could give, are written and read back equal, field by field, and write back byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "device/property_sets.h"
#include "tools/recording/recording_json.h"

namespace tools {
namespace {

// Every result the tools write by name, and what the reader must take back in hex.
constexpr std::uint32_t kNamedResults[] = {
    0x00000000, 0x00000001, 0x80004001, 0x80004002, 0x80004003, 0x80004005, 0x80070057, 0x80070006, 0x8007000E,
    0x8000FFFF, 0x80070001, 0x8007001F, 0x80070032, 0x8007007A, 0x800700EA, 0x8007048F, 0x80070490, 0x80070492,
};

class Generator {
 public:
  explicit Generator(unsigned seed) : random_(seed) {}

  Recording Make() {
    Recording recording;
    recording.description = Text();
    recording.origin = {Text(), Text(), Sha256(), Text(), Text()};
    for (int pins = Below(4); pins > 0; --pins) recording.device.pins.push_back(Pin());
    if (Below(2) == 0) recording.device.ksObjectAnswer = Result();
    recording.device.kernelHandle = Below(2) == 0;
    for (int requests = Below(4); requests > 0; --requests) {
      recording.device.filterRequests.push_back(Request(DriverRequest::Kind::DeviceControl));
    }
    // Each kind of event at least once, in a shuffled order, then more at random.
    std::vector<int> kinds;
    for (int kind = 0; kind < kRequestKinds + kHostKinds; ++kind) kinds.push_back(kind);
    for (int more = Below(20); more > 0; --more) kinds.push_back(Below(kRequestKinds + kHostKinds));
    std::shuffle(kinds.begin(), kinds.end(), random_);
    for (int kind : kinds) recording.events.push_back(Event(kind));
    // As the reader takes them: in time order, and the instance destroyed once at most, with nothing
    // but the offline record asked on the host's thread after that.
    std::vector<double> times;
    for (const RecordedEvent& event : recording.events) times.push_back(event.timeMs);
    std::sort(times.begin(), times.end());
    bool destroyed = false;
    for (std::size_t i = 0; i < recording.events.size(); ++i) {
      RecordedEvent& event = recording.events[i];
      event.timeMs = times[i];
      auto* host = std::get_if<HostAction>(&event.what);
      if (host == nullptr) continue;
      if (destroyed && (host->kind == HostAction::Kind::Destroy ||
                        (event.stream == Stream::Host && host->kind != HostAction::Kind::OfflineInfo))) {
        event.stream = Stream::Worker;
        if (host->kind == HostAction::Kind::Destroy) *host = Host(HostAction::Kind::Command);
      }
      destroyed = destroyed || host->kind == HostAction::Kind::Destroy;
    }
    // Version 1 has no waits; version 2 has them on any event and after either stream's last.
    if (Below(4) == 0) {
      recording.version = 1;
      for (RecordedEvent& event : recording.events) event.waits.clear();
    } else {
      for (Stream stream : {Stream::Host, Stream::Worker}) {
        if (Coin()) recording.WaitsAfter(stream) = Waits();
      }
    }
    return recording;
  }

 private:
  // These two counts must match the enums, whose values are cast from 0 up: a kind added at an
  // enum's end is not generated until its count is raised.
  static constexpr int kRequestKinds = 4;
  static constexpr int kHostKinds = 7;

  // From 0 to bound - 1, both included. The bound must be at least 1, or the distribution's range
  // is empty.
  int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }
  std::uint32_t Word() { return std::uniform_int_distribution<std::uint32_t>()(random_); }
  bool Coin() { return Below(2) == 0; }

  // Zero to 23 pieces, picked for what JSON has to escape (quote, backslash, control characters)
  // and for what could be taken for structure outside a string. The characters of two, three and
  // four bytes are whole pieces, so the text stays valid UTF-8.
  std::string Text() {
    static const char* const kPieces[] = {
        "a", "Z", "7", " ", "\"", "\\", "/", "\n", "\t", "\x01", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80",
        "#", "{", "}", ":", ","};
    std::string text;
    for (int length = Below(24); length > 0; --length) text += kPieces[Below(std::size(kPieces))];
    return text;
  }
  std::string Sha256() {
    std::string digits;
    // The 22 characters are the ten digits and both cases of A to F; the case of a letter has to
    // survive, as the strings are compared exactly.
    for (int i = 0; i < 64; ++i) digits += "0123456789abcdefABCDEF"[Below(22)];
    return digits;
  }
  std::vector<std::uint8_t> Bytes(int shortest, int longest) {
    // Both lengths are included: Bytes(33, 33) adds Below(1), which is 0, and gives exactly 33.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(shortest + Below(longest - shortest + 1)));
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(Below(256));
    return bytes;
  }
  HRESULT Result() {
    // As often a result without a name as one with.
    if (Coin()) return static_cast<HRESULT>(kNamedResults[Below(std::size(kNamedResults))]);
    return static_cast<HRESULT>(Word());
  }
  // Half the time 0 to 3, which a random word would practically never hit.
  DWORD Support() { return Coin() ? static_cast<DWORD>(Below(4)) : Word(); }
  GUID Set() {
    static const GUID* const kSets[] = {&bdaext::KSPROPSETID_TunerExtA, &bdaext::KSPROPSETID_TunerExtB,
                                        &bdaext::KSPROPSETID_FilterMac, &bdaext::KSPROPSETID_FilterRemote};
    if (Coin()) return *kSets[Below(std::size(kSets))];
    GUID guid{};
    guid.Data1 = Word();
    // The cast keeps the low 16 bits of the word.
    guid.Data2 = static_cast<decltype(guid.Data2)>(Word());
    guid.Data3 = static_cast<decltype(guid.Data3)>(Word());
    for (auto& byte : guid.Data4) byte = static_cast<std::uint8_t>(Word());
    return guid;
  }

  // The direction and the property set answer are left unset about half the time, so their absence
  // has to read back as well. A pin may have no sets, and a set no queries.
  RecordedPin Pin() {
    RecordedPin pin;
    if (Coin()) pin.direction = Coin() ? PINDIR_INPUT : PINDIR_OUTPUT;
    if (Coin()) pin.propertySetAnswer = Result();
    for (int sets = Below(3); sets > 0; --sets) {
      RecordedPropertySet set{Set(), {}};
      for (int queries = Below(6); queries > 0; --queries) set.queries.push_back({Word(), Support(), Result()});
      pin.sets.push_back(set);
    }
    return pin;
  }

  // Fills in just the fields its kind carries. The rest keep their defaults, because the requests
  // are compared whole and a value that is not written would read back different.
  DriverRequest Request(DriverRequest::Kind kind) {
    DriverRequest request;
    request.kind = kind;
    request.result = Result();
    if (kind == DriverRequest::Kind::DeviceControl) {
      request.ioControl = Word();
      request.sent = Bytes(0, 300);  // shorter than a header too: the reader takes the set from what there is
      request.answer = Bytes(0, 16);
      request.bytesReturned = Word();
      // Has to follow the filling of sent, whose first bytes it takes the set from, as the reader
      // does.
      TakeFilterHeader(request);
      return request;
    }
    request.pin = Below(256);
    request.set = Set();
    request.id = Word();
    if (kind == DriverRequest::Kind::QuerySupported) {
      request.support = Support();
      return request;
    }
    request.instanceLength = Word();
    (kind == DriverRequest::Kind::Set ? request.sent : request.answer) = Bytes(0, 200);
    if (kind == DriverRequest::Kind::Get) request.bytesReturned = Word();
    return request;
  }

  HostAction Host(HostAction::Kind kind) {
    HostAction action;
    action.kind = kind;
    action.result = Coin();
    switch (kind) {
      case HostAction::Kind::Create:
        action.callback = Coin();
        break;
      case HostAction::Kind::GetInfo:
      case HostAction::Kind::OfflineInfo:
        action.record = Bytes(33, 33);
        break;
      case HostAction::Kind::DiSEqC:
        action.bytes = Bytes(1, 12);
        // Below(2001) is 0 to 2000, so this is -1000 to 1000, whatever the number of bytes.
        action.length = Below(2001) - 1000;
        action.count = Below(1001);
        action.pauseMs = Below(10001);
        // As long as the bytes sent, for the reader refuses a shorter or longer one.
        action.after = Bytes(static_cast<int>(action.bytes.size()), static_cast<int>(action.bytes.size()));
        break;
      case HostAction::Kind::RemoteWindow:
        action.durationMs = std::uniform_real_distribution<double>(0, kLongestRecordingMs)(random_);
        break;
      case HostAction::Kind::Command:
        action.name = Text();
        break;
      case HostAction::Kind::Destroy:
        break;
    }
    if (kind != HostAction::Kind::Create && kind != HostAction::Kind::GetInfo &&
        kind != HostAction::Kind::OfflineInfo && kind != HostAction::Kind::DiSEqC) {
      action.result = false;  // not written for these: the reader leaves it false
    }
    return action;
  }

  WaitRequest Wait() {
    WaitRequest wait;
    wait.call = Coin() ? WaitRequest::Call::Sleep : WaitRequest::Call::WaitForSingleObject;
    wait.timeoutMs = Coin() ? static_cast<DWORD>(Below(1000)) : Word();
    if (wait.call == WaitRequest::Call::Sleep) return wait;
    wait.object = static_cast<WaitRequest::Object>(Below(3));
    if (wait.object != WaitRequest::Object::Other) wait.number = 1 + Below(999999);
    wait.ended = static_cast<WaitRequest::Ended>(Below(4));
    return wait;
  }
  std::vector<WaitRequest> Waits() {
    std::vector<WaitRequest> waits;
    for (int count = 1 + Below(3); count > 0; --count) waits.push_back(Wait());
    return waits;
  }

  RecordedEvent Event(int kind) {
    RecordedEvent event;
    if (Coin()) event.waits = Waits();
    event.timeMs = Below(864000001) / 10.0;  // written to 0.1 ms, up to a day
    event.stream = Coin() ? Stream::Host : Stream::Worker;
    if (kind < kRequestKinds) {
      event.count = Coin() ? 1 : 1 + Below(1000000);
      // How long the driver held the request: only the probe measures it, so it may be missing.
      if (Coin()) event.heldMs = Below(864000001) / 10.0;
      event.what = Request(static_cast<DriverRequest::Kind>(kind));
    } else {
      event.what = Host(static_cast<HostAction::Kind>(kind - kRequestKinds));
    }
    return event;
  }

  std::mt19937 random_;
};

void ExpectSamePin(const RecordedPin& read, const RecordedPin& written) {
  EXPECT_EQ(read.direction, written.direction);
  EXPECT_EQ(read.propertySetAnswer, written.propertySetAnswer);
  // An ASSERT leaves this function only, not the test that called it; it keeps the loop from
  // indexing past the shorter list.
  ASSERT_EQ(read.sets.size(), written.sets.size());
  for (std::size_t i = 0; i < read.sets.size(); ++i) {
    EXPECT_TRUE(read.sets[i].set == written.sets[i].set);
    ASSERT_EQ(read.sets[i].queries.size(), written.sets[i].queries.size());
    for (std::size_t q = 0; q < read.sets[i].queries.size(); ++q) {
      EXPECT_EQ(read.sets[i].queries[q].id, written.sets[i].queries[q].id);
      EXPECT_EQ(read.sets[i].queries[q].support, written.sets[i].queries[q].support);
      EXPECT_EQ(read.sets[i].queries[q].result, written.sets[i].queries[q].result);
    }
  }
}

TEST(RecordingRoundTrip, GeneratedRecordingsReadBackEqual) {
  for (unsigned seed = 1; seed <= 300; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    const Recording written = Generator(seed).Make();
    const std::string text = RecordingJson(written);
    Recording read;
    try {
      read = ParseRecording(text);
    } catch (const FieldError& error) {
      FAIL() << "does not read back: " << error.field() << ": " << error.what() << "\n" << text;
    }
    EXPECT_EQ(read.description, written.description);
    EXPECT_EQ(read.origin.probeVersion, written.origin.probeVersion);
    EXPECT_EQ(read.origin.pluginVersion, written.origin.pluginVersion);
    EXPECT_EQ(read.origin.pluginSha256, written.origin.pluginSha256);
    EXPECT_EQ(read.origin.tunerName, written.origin.tunerName);
    EXPECT_EQ(read.origin.devicePath, written.origin.devicePath);
    ASSERT_EQ(read.device.pins.size(), written.device.pins.size());
    for (std::size_t i = 0; i < read.device.pins.size(); ++i)
      ExpectSamePin(read.device.pins[i], written.device.pins[i]);
    EXPECT_EQ(read.device.ksObjectAnswer, written.device.ksObjectAnswer);
    EXPECT_EQ(read.device.kernelHandle, written.device.kernelHandle);
    EXPECT_TRUE(read.device.filterRequests == written.device.filterRequests);
    ASSERT_EQ(read.events.size(), written.events.size());
    for (std::size_t i = 0; i < read.events.size(); ++i) {
      SCOPED_TRACE("event " + std::to_string(i));
      EXPECT_EQ(read.events[i].timeMs, written.events[i].timeMs);
      EXPECT_EQ(read.events[i].stream, written.events[i].stream);
      EXPECT_EQ(read.events[i].count, written.events[i].count);
      EXPECT_EQ(read.events[i].heldMs, written.events[i].heldMs);
      EXPECT_TRUE(read.events[i].what == written.events[i].what) << text;
      EXPECT_EQ(read.events[i].waits, written.events[i].waits);
    }
    EXPECT_EQ(read.version, written.version);
    EXPECT_EQ(read.WaitsAfter(Stream::Host), written.WaitsAfter(Stream::Host));
    EXPECT_EQ(read.WaitsAfter(Stream::Worker), written.WaitsAfter(Stream::Worker));
    EXPECT_EQ(RecordingJson(read), text);
    if (HasFailure()) return;  // one seed's failures are enough to read
  }
}

}  // namespace
}  // namespace tools
