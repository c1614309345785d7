// The replayed tuner as the plug-in meets it: the filter gives its kernel object, and a handle
// behind it, only as the recording says the tuner did, and a request on that handle gets the
// recorded bytes and length; a pin's property set counts its references, and each set's requests
// get their own recorded answers; every reference the test takes is given back. And the run's own
// log, which --check sets against the recording.
#include <gtest/gtest.h>

#include <platform/ks_ids.h>
#include <platform/platform.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/property_sets.h"

#include "tools/recording/recording_json.h"
#include "tools/recording/run_log.h"
#include "tools/trace/trace.h"
#include "tools/tuner/replayed_tuner.h"

namespace tuner {
namespace {

constexpr ULONG kIoctlKsProperty = 0x002F0003;
// A read of the filter's MAC: the property set's GUID, then the Id and flags (zero here).
constexpr const char* kMacInput = "8A D5 34 03 4F 0C AA 40 AB 21 44 59 C3 F1 65 5A 00 00 00 00 00 00 00 00";
const std::vector<std::uint8_t> kMac{0x00, 0x18, 0xBD, 0x5A, 0x18, 0x4D};

// A filter-road tuner's recording with `device` as its device section's opening keys, `pins` and
// `events`.
std::string Recording(const std::string& device, const std::string& pins = "[]", const std::string& events = "[]") {
  return std::string(
             R"({"version": 1, "origin": {"probe": "none: written for the tuner's tests", "plugin": "1.1.0",)") +
         R"("pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "Fake",)" +
         R"("devicePath": "x"}, "recorded": {"device": {"pins": )" + pins + ", " + device +
         R"(, "filterRequests": [{"event": "deviceControl", "ioControl": "0x002F0003", "input": ")" + kMacInput +
         R"(", "output": "00 18 BD 5A 18 4D", "bytesReturned": 6, "result": "S_OK"}]}, "events": )" + events + "}}";
}

// The tuner of a recording, with the trace and the log a replay in real time gives it.
struct Replay {
  explicit Replay(const std::string& text)
      : recording(tools::ParseRecording(text)), log(trace, nullptr), tuner(recording, &trace, &log, nullptr) {}
  tools::Recording recording;
  tools::Trace trace{tools::Trace::LineSink{}, tools::Trace::Format::Text};
  tools::RunLog log;
  ReplayTuner tuner;
};

std::vector<std::uint8_t> Bytes(const std::string& hex) {
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i + 1 < hex.size(); i += 3)
    bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  return bytes;
}

TEST(ReplayedTuner, GivesTheKernelObjectAndHandleAsRecorded) {
  struct Case {
    const char* device;
    HRESULT query;  // what QueryInterface for IKsObject answers
    bool handle;    // whether the kernel object then has a handle
  } cases[] = {
      {R"("ksObject": "S_OK", "kernelHandle": true)", S_OK, true},
      {R"("ksObject": "S_OK", "kernelHandle": false)", S_OK, false},
      {R"("kernelHandle": true)", S_OK, true},  // a recording from before the answer was kept
      {R"("ksObject": "E_NOINTERFACE", "kernelHandle": true)", E_NOINTERFACE, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.device);
    Replay replay(Recording(c.device));
    IKsObject* object = nullptr;
    EXPECT_EQ(replay.tuner.filter()->QueryInterface(platform::kIidKsObject, reinterpret_cast<void**>(&object)),
              c.query);
    if (c.query == S_OK) {
      ASSERT_NE(object, nullptr);
      EXPECT_EQ(object->KsGetObjectHandle() != nullptr, c.handle);
      object->Release();
    }
    EXPECT_TRUE(replay.tuner.referencesBack());
  }
}

TEST(ReplayedTuner, DeviceControlGivesTheRecordedBytesAndLength) {
  Replay replay(Recording(R"("ksObject": "S_OK", "kernelHandle": true)"));
  IKsObject* object = nullptr;
  ASSERT_EQ(replay.tuner.filter()->QueryInterface(platform::kIidKsObject, reinterpret_cast<void**>(&object)), S_OK);
  std::vector<std::uint8_t> input = Bytes(kMacInput);
  std::vector<std::uint8_t> output(kMac.size(), 0xEE);
  ULONG returned = 0;
  EXPECT_EQ(KsSynchronousDeviceControl(object->KsGetObjectHandle(), kIoctlKsProperty, input.data(),
                                       static_cast<ULONG>(input.size()), output.data(),
                                       static_cast<ULONG>(output.size()), &returned),
            S_OK);
  EXPECT_EQ(output, kMac);
  EXPECT_EQ(returned, kMac.size());
  object->Release();
  EXPECT_TRUE(replay.tuner.referencesBack());
}

// A pin's first property set, as the plug-in takes it from the filter (a reference the caller gives back).
IKsPropertySet* FirstPropertySet(TunerModel& tuner) {
  IEnumPins* pins = nullptr;
  IPin* pin = nullptr;
  IKsPropertySet* set = nullptr;
  if (tuner.filter()->EnumPins(&pins) != S_OK) return nullptr;
  if (pins->Next(1, &pin, nullptr) == S_OK) {
    pin->QueryInterface(platform::kIidKsPropertySet, reinterpret_cast<void**>(&set));
    pin->Release();
  }
  pins->Release();
  return set;
}

// A pin's property set is the tuner's own COM object: QueryInterface gives it, with a reference, for
// IKsPropertySet and IUnknown and refuses anything else, and the tuner sees each reference the
// plug-in still holds.
TEST(ReplayedTuner, APinsPropertySetCountsItsReferences) {
  Replay replay(
      Recording(R"("kernelHandle": false)", R"([{"direction": "input", "propertySet": "S_OK", "sets": []}])"));
  IKsPropertySet* set = FirstPropertySet(replay.tuner);
  ASSERT_NE(set, nullptr);
  void* unknown = nullptr;
  EXPECT_EQ(set->QueryInterface(platform::kIidUnknown, &unknown), S_OK);
  EXPECT_EQ(unknown, static_cast<void*>(set));
  void* other = &unknown;
  EXPECT_EQ(set->QueryInterface(platform::kIidKsObject, &other), E_NOINTERFACE);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(set->QueryInterface(platform::kIidUnknown, nullptr), E_POINTER);
  set->Release();
  EXPECT_FALSE(replay.tuner.referencesBack());  // the one IUnknown gave
  set->Release();
  EXPECT_TRUE(replay.tuner.referencesBack());
  set->Release();  // one more than it held
  EXPECT_FALSE(replay.tuner.referencesBack());
}

// The recorded answers are found by the request's set as well as its pin and property: each of two
// sets gets its own, whichever is asked first.
TEST(ReplayedTuner, AnswersEachSetFromItsOwnRequests) {
  const std::string events =
      R"([{"time": 1.0, "stream": "host", "event": "set", "pin": 0, "set": "KSPROPSETID_TunerExtA", "property": 2,)"
      R"( "instanceLength": 1, "value": "01", "result": "E_FAIL"},)"
      R"( {"time": 2.0, "stream": "host", "event": "set", "pin": 0, "set": "KSPROPSETID_TunerExtB", "property": 2,)"
      R"( "instanceLength": 1, "value": "01", "result": "S_OK"}])";
  Replay replay(
      Recording(R"("kernelHandle": false)", R"([{"direction": "input", "propertySet": "S_OK", "sets": []}])", events));
  IKsPropertySet* set = FirstPropertySet(replay.tuner);
  ASSERT_NE(set, nullptr);
  std::uint8_t value = 1;
  EXPECT_EQ(set->Set(bdaext::KSPROPSETID_TunerExtB, 2, &value, 1, &value, 1), S_OK);
  EXPECT_EQ(set->Set(bdaext::KSPROPSETID_TunerExtA, 2, &value, 1, &value, 1), E_FAIL);
  set->Release();
  EXPECT_TRUE(replay.tuner.referencesBack());
}

// A run's clock whose requests find their thread woken by another, or not, in turn.
class WokenClock final : public simtime::RunClock {
 public:
  explicit WokenClock(std::vector<bool> woken) : woken_(std::move(woken)) {}
  simtime::Turn Point(simtime::Resource) override { return Now(); }
  simtime::Turn Now() override {
    simtime::Turn turn;
    turn.waits.woken = next_ < woken_.size() && woken_[next_++];
    return turn;
  }
  void ObserveWaits(simtime::SimKernel::WaitObserver) override {}

 private:
  std::vector<bool> woken_;
  std::size_t next_ = 0;
};

tools::DriverRequest IdlePoll() {
  tools::DriverRequest poll;
  poll.kind = tools::DriverRequest::Kind::Get;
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

// Idle polls in a row are one event of the run's log, whose thread counts as woken by another when
// it was before any of them (the timing rule of a recording without waits leaves such an interval
// alone); a log that nobody reads keeps nothing.
TEST(RunLog, AFoldedIdlePollKeepsThatItsThreadWasWoken) {
  tools::Trace trace{tools::Trace::LineSink{}, tools::Trace::Format::Text};
  WokenClock clock({false, true, false});
  tools::RunLog log(trace, &clock);
  for (int i = 0; i < 3; ++i) log.Request(IdlePoll(), clock.Point(kDriver));
  const tools::RunLog::Logged logged = log.logged();
  ASSERT_EQ(logged.recording.events.size(), 1u);
  EXPECT_EQ(logged.recording.events[0].count, 3);
  ASSERT_EQ(logged.waits.size(), 1u);
  EXPECT_TRUE(logged.waits[0].woken);

  WokenClock other({true});
  tools::RunLog unread(trace, &other, tools::LogKeeping{false, 0});
  unread.Request(IdlePoll(), other.Point(kDriver));
  EXPECT_TRUE(unread.logged().recording.events.empty());
  EXPECT_TRUE(unread.logged().waits.empty());
}

}  // namespace
}  // namespace tuner
