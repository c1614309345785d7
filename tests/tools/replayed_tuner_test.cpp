// The replayed tuner as the plug-in meets it: the filter gives its kernel object, and a handle
// behind it, only as the recording says the tuner did, and a request on that handle gets the
// recorded bytes and length; every reference the test takes is given back. And the run's own log,
// which --check sets against the recording.
#include <gtest/gtest.h>

#include <platform/ks_ids.h>
#include <platform/platform.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "device/property_sets.h"

#include "tools/recording/recording_json.h"
#include "tools/trace/trace.h"
#include "tools/tuner/replay_log.h"
#include "tools/tuner/replayed_tuner.h"

namespace sim {
namespace {

constexpr ULONG kIoctlKsProperty = 0x002F0003;
// A read of the filter's MAC: the property set's GUID, then the Id and flags (zero here).
constexpr const char* kMacInput = "8A D5 34 03 4F 0C AA 40 AB 21 44 59 C3 F1 65 5A 00 00 00 00 00 00 00 00";
const std::vector<std::uint8_t> kMac{0x00, 0x18, 0xBD, 0x5A, 0x18, 0x4D};

// A filter-road tuner's recording with `device` as its device section's opening keys.
std::string Recording(const std::string& device) {
  return std::string(
             R"({"version": 1, "origin": {"probe": "none: written for the tuner's tests", "plugin": "1.1.0",)") +
         R"("pluginSha256": "0000000000000000000000000000000000000000000000000000000000000000", "tuner": "Fake",)" +
         R"("devicePath": "x"}, "recorded": {"device": {"pins": [], )" + device +
         R"(, "filterRequests": [{"event": "deviceControl", "ioControl": "0x002F0003", "input": ")" + kMacInput +
         R"(", "output": "00 18 BD 5A 18 4D", "bytesReturned": 6, "result": "S_OK"}]}, "events": []}})";
}

// The tuner of a recording, with the trace and the log a replay in real time gives it.
struct Replay {
  explicit Replay(const std::string& text)
      : recording(tools::ParseRecording(text)), log(trace, nullptr), tuner(recording, &trace, &log, nullptr) {}
  tools::Recording recording;
  tools::Trace trace{tools::Trace::LineSink{}, tools::Trace::Format::Text};
  ReplayLog log;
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

// A run's clock whose requests find their thread woken by another, or not, in turn.
class WokenClock final : public simtime::RunClock {
 public:
  explicit WokenClock(std::vector<bool> woken) : woken_(std::move(woken)) {}
  void Point() override {}
  simtime::Scheduler::Waits TakeWaits() override {
    simtime::Scheduler::Waits waits;
    waits.woken = next_ < woken_.size() && woken_[next_++];
    return waits;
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
TEST(ReplayLog, AFoldedIdlePollKeepsThatItsThreadWasWoken) {
  tools::Trace trace{tools::Trace::LineSink{}, tools::Trace::Format::Text};
  WokenClock clock({false, true, false});
  ReplayLog log(trace, &clock);
  for (int i = 0; i < 3; ++i) log.Request(IdlePoll());
  ASSERT_EQ(log.recording().events.size(), 1u);
  EXPECT_EQ(log.recording().events[0].count, 3);
  ASSERT_EQ(log.waits().size(), 1u);
  EXPECT_TRUE(log.waits()[0].woken);

  WokenClock other({true});
  ReplayLog unread(trace, &other, LogKeeping{false, 0});
  unread.Request(IdlePoll());
  EXPECT_TRUE(unread.recording().events.empty());
  EXPECT_TRUE(unread.waits().empty());
}

}  // namespace
}  // namespace sim
