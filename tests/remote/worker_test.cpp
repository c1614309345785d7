// The remote-control worker on both roads: the requests it sends, key-held thinning, no-key values,
// and the commands the host receives, on the worker thread, in poll order. The worker polls every
// 100 ms: in simulated time where a test only waits for the polls to be served (SimulatedClock), for
// real where it measures the worker or its threads; the fakes say when they have served their script,
// so no test sleeps blindly.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "device/property_sets.h"
#include "fakes/fake_host.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "remote/poll_period.h"
#include "remote_cases.h"
#include "tests/support/destroy.h"
#include "tests/support/simulated_clock.h"
#include "tools/request_words/names.h"

namespace {

using fakes::Bytes;
using fakes::ReceivedRequest;
using fakes::RemoteReport;

using remote_cases::FilterCase;
using remote_cases::Join;
using remote_cases::kHeld;
using remote_cases::Names;
using remote_cases::PinCase;
using remote_cases::Repeat;
using remote_cases::Reports;
using remote_cases::ScriptNotServed;
using remote_cases::ScriptTime;

// Runs a pin-road instance over `tuner` in simulated time until its driver has served the script of
// `polls` reports, then destroys it; false when the script was not served in time.
bool ServeScript(fakes::PinTuner& tuner, fakes::FakeHost& host, std::size_t polls) {
  fakes::SimulatedClock clock;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  EXPECT_NE(nullptr, instance);
  const bool served = clock.RunUntil([&] { return tuner.propertySet.ScriptServed(); }, ScriptTime(polls));
  EXPECT_TRUE(served) << ScriptNotServed(polls, ScriptTime(polls));
  BdaExt_DestroyInstance(instance);
  EXPECT_TRUE(tuner.refsAtStart());
  return served;
}

// Runs `reports` through a fresh pin-road tuner and returns the host's commands.
Names RunPinScript(const GUID& set, const std::vector<RemoteReport>& reports, fakes::FakeHost& host) {
  fakes::PinTuner tuner(set);
  tuner.propertySet.ScriptRemote(reports);
  ServeScript(tuner, host, reports.size());
  return host.names();
}

class PinRoadSequences : public ::testing::TestWithParam<PinCase> {};

TEST_P(PinRoadSequences, GiveTheHostsCommands) {
  for (const GUID& set : {bdaext::KSPROPSETID_TunerExtA, bdaext::KSPROPSETID_TunerExtB}) {
    fakes::FakeHost host;
    EXPECT_EQ(GetParam().expected, RunPinScript(set, GetParam().reports, host));
  }
}

INSTANTIATE_TEST_SUITE_P(Remote, PinRoadSequences, ::testing::ValuesIn(remote_cases::PinCases()),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(RemoteReadsWithoutTheCode, PinRoadSequences,
                         ::testing::ValuesIn(remote_cases::ReadsWithoutTheCodeCases()),
                         [](const ::testing::TestParamInfo<PinCase>& info) { return std::string(info.param.name); });

TEST(RemotePinRoad, RequestsAreTheDriversBytes) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtB);
  tuner.propertySet.ScriptRemote(Reports({0x05, 0x06}));
  fakes::FakeHost host;
  ASSERT_TRUE(ServeScript(tuner, host, 2));

  const auto control = tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
  ASSERT_EQ(2u, control.size());
  for (std::size_t i = 0; i < 2; ++i) {
    const Bytes byte = {static_cast<std::uint8_t>(i == 0 ? 1 : 2)};  // start, then stop
    EXPECT_TRUE(control[i].set == bdaext::KSPROPSETID_TunerExtB);
    EXPECT_EQ(byte, control[i].instance);
    EXPECT_EQ(byte, control[i].sent);
    EXPECT_EQ(1u, control[i].length);
  }

  const auto reads = tuner.propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE);
  ASSERT_GE(reads.size(), 3u);
  for (const ReceivedRequest& read : reads) {
    EXPECT_TRUE(read.set == bdaext::KSPROPSETID_TunerExtB);
    EXPECT_EQ(Bytes(24, 0), read.instance);
    EXPECT_EQ(8u, read.length);
  }
  // The first word starts at 1 and carries over from one poll to the next; the code word goes to the
  // driver as no key before every poll, the key of the poll before (0x05) is not left in it.
  EXPECT_EQ((Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0, 0}), reads[0].before);
  EXPECT_EQ((Bytes{1, 0, 0, 0, 0xFF, 0xFF, 0, 0}), reads[1].before);

  // The start request comes before every read; the stop request after them all.
  const std::vector<ReceivedRequest> all = tuner.propertySet.requests();
  EXPECT_EQ(bdaext::TUNEREXT_REMOTE_CONTROL, all.back().id);
}

TEST(RemotePinRoad, RejectedStartEndsTheWorkerAtOnce) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  tuner.propertySet.SetResultFor(bdaext::TUNEREXT_REMOTE_CONTROL, E_FAIL);
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(0, native::RunningThreadCount());
  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());

  EXPECT_EQ(1u, tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).size());
  EXPECT_TRUE(tuner.propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).empty());
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST(RemotePinRoad, AFailingWaitEndsTheWorkerInsteadOfSpinning) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  fakes::FakeHost host;
  native::FailNextWaits(1);  // the worker's first wait
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_EQ(0, native::RunningThreadCount());
  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());

  EXPECT_TRUE(tuner.propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).empty());
  EXPECT_EQ(2u, tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).size());
}

TEST(RemotePinRoad, WithoutAHostCallbackKeysAreDroppedAndDiSEqCStillWorks) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  tuner.propertySet.ScriptRemote(Reports(Join<std::uint32_t>({{0x05}, Repeat(kHeld, 6)})));
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(nullptr, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  bdaext::DiSEqCCommand command{};
  command.message[0] = 0xE0;
  command.length = 1;
  command.count = 1;
  EXPECT_TRUE(instance->SendDiSEqC(&command));
  EXPECT_TRUE(tuner.propertySet.WaitScriptServed(ScriptTime(7))) << ScriptNotServed(7, ScriptTime(7));
  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST(RemoteWorker, CommandsArriveOnTheWorkerThreadInPollOrder) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  tuner.propertySet.ScriptRemote(Reports({0x11, 0x12, 0x13}));
  fakes::FakeHost host;
  ASSERT_TRUE(ServeScript(tuner, host, 3));

  const std::vector<fakes::HostCommand> commands = host.commands();
  ASSERT_EQ(3u, commands.size());
  EXPECT_EQ((Names{"1", "2", "3"}), host.names());
  const auto reads = tuner.propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE);
  ASSERT_FALSE(reads.empty());
  for (const fakes::HostCommand& command : commands) {
    EXPECT_NE(std::this_thread::get_id(), command.thread);
    EXPECT_EQ(reads[0].thread, command.thread);
  }
}

// The times at which the driver saw the worker's cycle begin and each of its polls: on the pin road
// the start request and the reads, on the filter road detection's last read (the worker starts right
// after it) and the remote reads.
std::vector<std::chrono::steady_clock::time_point> PollTimes(tools::Road road, std::size_t polls) {
  std::vector<std::chrono::steady_clock::time_point> times;
  fakes::FakeHost host;
  if (road == tools::Road::Filter) {
    fakes::FilterTuner tuner;
    tuner.driver.ScriptRemote(std::vector<std::int32_t>(polls, 0xFF));
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
    EXPECT_NE(nullptr, instance);
    EXPECT_TRUE(tuner.driver.WaitScriptServed(ScriptTime(polls))) << ScriptNotServed(polls, ScriptTime(polls));
    fakes::DestroyWithinBound(instance);
    for (const fakes::ReceivedRequest& request : tuner.driver.requests()) times.push_back(request.at);
  } else {
    fakes::PinTuner tuner(tools::RoadSet(road));
    tuner.propertySet.ScriptRemote(Reports(Repeat(remote_cases::kNoKey, static_cast<int>(polls))));
    // In real time: the period measured is the machine's.
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
    EXPECT_NE(nullptr, instance);
    EXPECT_TRUE(tuner.propertySet.WaitScriptServed(ScriptTime(polls))) << ScriptNotServed(polls, ScriptTime(polls));
    fakes::DestroyWithinBound(instance);
    for (const ReceivedRequest& request : tuner.propertySet.requests()) {
      const bool start = request.kind == tools::DriverRequest::Kind::Set &&
                         request.id == bdaext::TUNEREXT_REMOTE_CONTROL &&
                         request.sent == Bytes{bdaext::kRemoteReceptionStart};
      if (start || request.kind == tools::DriverRequest::Kind::Get) times.push_back(request.at);
    }
  }
  return times;
}

TEST(RemoteWorker, PollsEveryHundredMilliseconds) {
  constexpr std::size_t kPolls = 6;
  constexpr auto kPeriod = std::chrono::milliseconds(bdaext::kRemotePollPeriodMs);
  // A wait never ends early here, so no gap is shorter than the period; a loaded machine makes some
  // longer, but hardly every one of them by half a period.
  constexpr auto kLatestShortestGap = kPeriod + std::chrono::milliseconds(50);
  for (tools::Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    const std::vector<std::chrono::steady_clock::time_point> times = PollTimes(road, kPolls);
    ASSERT_GE(times.size(), kPolls + 2);
    auto shortest = times[1] - times[0];
    for (std::size_t i = 2; i < times.size(); ++i) shortest = std::min(shortest, times[i] - times[i - 1]);
    const auto shortestUs = std::chrono::duration_cast<std::chrono::microseconds>(shortest).count();
    EXPECT_TRUE(shortest >= kPeriod) << "two polls came " << shortestUs << " us apart, within one period";
    EXPECT_TRUE(shortest < kLatestShortestGap) << "no two polls came closer than " << shortestUs << " us apart";
  }
}

class FilterRoadSequences : public ::testing::TestWithParam<FilterCase> {};

TEST_P(FilterRoadSequences, GiveTheHostsCommands) {
  fakes::FilterTuner tuner;
  tuner.driver.ScriptRemote(GetParam().codes);
  fakes::FakeHost host;
  fakes::SimulatedClock clock;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  const std::size_t polls = GetParam().codes.size();
  const bool served = clock.RunUntil([&] { return tuner.driver.ScriptServed(); }, ScriptTime(polls));
  BdaExt_DestroyInstance(instance);
  ASSERT_TRUE(served) << ScriptNotServed(polls, ScriptTime(polls));
  EXPECT_EQ(GetParam().expected, host.names());
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(tuner.handle.isOpen());
}

INSTANTIATE_TEST_SUITE_P(Remote, FilterRoadSequences, ::testing::ValuesIn(remote_cases::FilterCases()),
                         [](const ::testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

TEST(RemoteFilterRoad, RequestsAreTheDriversBytesAndAFailedReadIsNoKey) {
  fakes::FilterTuner tuner;
  fakes::FakeHost host;
  fakes::SimulatedClock clock;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  tuner.driver.SetResult(E_FAIL);  // every read rejected from now on: the preset stays
  tuner.driver.ScriptRemote({});
  const bool served = clock.RunUntil([&] { return tuner.driver.ScriptServed(); }, ScriptTime(2));
  BdaExt_DestroyInstance(instance);
  ASSERT_TRUE(served) << ScriptNotServed(2, ScriptTime(2));
  EXPECT_TRUE(tuner.refsAtStart());

  EXPECT_TRUE(host.names().empty());
  const auto reads = tuner.driver.requests(bdaext::KSPROPSETID_FilterRemote);
  ASSERT_FALSE(reads.empty());
  Bytes header = fakes::GuidBytes(bdaext::KSPROPSETID_FilterRemote);
  header.resize(24, 0);
  for (const fakes::ReceivedRequest& read : reads) {
    EXPECT_EQ(IOCTL_KS_PROPERTY, read.ioControl);
    EXPECT_EQ(header, read.sent);
    EXPECT_EQ(4u, read.length);
    EXPECT_EQ((Bytes{0xFF, 0, 0, 0}), read.before);
    EXPECT_TRUE(read.bytesReturnedZero);
  }
  // The filter road has no start or stop request.
  EXPECT_EQ(reads.size() + 1, tuner.driver.requests().size());  // the MAC read of detection
}

TEST(RemoteFilterRoad, DestructionDuringAWaitReturnsAtOnce) {
  fakes::FilterTuner tuner;
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const auto start = std::chrono::steady_clock::now();
  fakes::DestroyWithinBound(instance);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
  EXPECT_TRUE(tuner.driver.requests(bdaext::KSPROPSETID_FilterRemote).empty());
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
