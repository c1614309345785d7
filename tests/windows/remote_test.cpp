// The remote-control worker inside the DLL on both roads: the host's command names for the driver's
// key codes, key-held thinning, the receiver switched on and off, and destruction while the worker
// waits. The worker polls every 100 ms for real; the fakes say when they have served their script.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../remote/remote_cases.h"
#include "road_tuner.h"

namespace {

using fakes::Bytes;
using fakes::ReceivedRequest;
using fakes::RemoteReport;
using tools::Road;
using wine_test::RoadTuner;
using Names = std::vector<std::string>;

using remote_cases::kHeld;
using remote_cases::kNoKey;
using remote_cases::Reports;
using remote_cases::ScriptNotServed;

// Generous for a loaded machine and Wine's start-up; only a failing case waits this long.
std::chrono::milliseconds ScriptTime(std::size_t polls) {
  return remote_cases::ScriptTime(polls) + std::chrono::seconds(2);
}

void ExpectOnTheWorkersThread(const fakes::FakeHost& host) {
  for (const fakes::HostCommand& command : host.commands()) EXPECT_NE(std::this_thread::get_id(), command.thread);
}

TEST(Remote, PinRoadThinsKeyHeldReports) {
  // A press, seven key-held reports (the sixth and seventh repeat it), a no-key report that does not
  // reset the count, and one more held report: four commands in all.
  const std::vector<RemoteReport> reports =
      Reports({0x05, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kHeld, kNoKey, kHeld});
  for (Road road : {Road::PinA, Road::PinB}) {
    SCOPED_TRACE(tools::RoadName(road));
    RoadTuner tuner(road);
    tuner.propertySet().ScriptRemote(reports);
    ASSERT_TRUE(tuner.Create());
    ASSERT_TRUE(tuner.propertySet().WaitScriptServed(ScriptTime(reports.size())))
        << ScriptNotServed(reports.size(), ScriptTime(reports.size()));
    tuner.Destroy();

    EXPECT_EQ((Names{"Live", "Live", "Live", "Live"}), tuner.host().names());
    ExpectOnTheWorkersThread(tuner.host());

    // Each read as the driver received it: zeroed instance data, an 8-byte value on the set found.
    const std::vector<ReceivedRequest> reads =
        tuner.propertySet().requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE);
    ASSERT_GE(reads.size(), reports.size());
    for (const ReceivedRequest& read : reads) {
      EXPECT_TRUE(read.set == tools::RoadSet(road));
      EXPECT_EQ(Bytes(24, 0), read.instance);
      EXPECT_EQ(8u, read.length);
    }
    // The receiver went on before the first read and off on the way out, the byte as instance and value.
    const std::vector<ReceivedRequest> control =
        tuner.propertySet().requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
    ASSERT_EQ(2u, control.size());
    EXPECT_EQ(Bytes{1}, control[0].sent);
    EXPECT_TRUE(control[0].sameBuffer);
    EXPECT_EQ(Bytes{2}, control[1].sent);
    EXPECT_LT(control[0].at, reads.front().at);
    EXPECT_GT(control[1].at, reads.back().at);
  }
}

// The native suite's sequences, on the DLL: pin set A and B take turns.
TEST(Remote, PinRoadSequencesGiveTheHostsCommands) {
  const std::vector<remote_cases::PinCase>& cases = remote_cases::PinCases();
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Road road = i % 2 == 0 ? Road::PinA : Road::PinB;
    SCOPED_TRACE(std::string(cases[i].name) + " on " + tools::RoadName(road));
    RoadTuner tuner(road);
    tuner.propertySet().ScriptRemote(cases[i].reports);
    ASSERT_TRUE(tuner.Create());
    ASSERT_TRUE(tuner.propertySet().WaitScriptServed(ScriptTime(cases[i].reports.size())))
        << ScriptNotServed(cases[i].reports.size(), ScriptTime(cases[i].reports.size()));
    tuner.Destroy();
    EXPECT_EQ(cases[i].expected, tuner.host().names());
    ExpectOnTheWorkersThread(tuner.host());
  }
}

// Reads answered without the code are no key on either generation of the pin road.
TEST(Remote, PinRoadReadsWithoutTheCodeGiveNothing) {
  for (const remote_cases::PinCase& c : remote_cases::ReadsWithoutTheCodeCases()) {
    for (Road road : {Road::PinA, Road::PinB}) {
      SCOPED_TRACE(std::string(c.name) + " on " + tools::RoadName(road));
      RoadTuner tuner(road);
      tuner.propertySet().ScriptRemote(c.reports);
      ASSERT_TRUE(tuner.Create());
      ASSERT_TRUE(tuner.propertySet().WaitScriptServed(ScriptTime(c.reports.size())))
          << ScriptNotServed(c.reports.size(), ScriptTime(c.reports.size()));
      tuner.Destroy();
      EXPECT_EQ(c.expected, tuner.host().names());
    }
  }
}

TEST(Remote, FilterRoadSequencesGiveTheHostsCommands) {
  for (const remote_cases::FilterCase& c : remote_cases::FilterCases()) {
    SCOPED_TRACE(c.name);
    RoadTuner tuner(Road::Filter);
    tuner.driver().ScriptRemote(c.codes);
    ASSERT_TRUE(tuner.Create());
    ASSERT_TRUE(tuner.driver().WaitScriptServed(ScriptTime(c.codes.size())))
        << ScriptNotServed(c.codes.size(), ScriptTime(c.codes.size()));
    tuner.Destroy();
    EXPECT_EQ(c.expected, tuner.host().names());
  }
}

TEST(Remote, FilterRoadNamesEveryKeyAndSkipsTheNoKeyValues) {
  // 0xFF and 0xFFFFFFEE mean no key; 0x7F is no key of the remote's.
  const std::vector<std::int32_t> codes = {0x09, 0xFF, 0x4A, -18, 0x7F, 0x0A, 0x0A};
  RoadTuner tuner(Road::Filter);
  tuner.driver().ScriptRemote(codes);
  ASSERT_TRUE(tuner.Create());
  ASSERT_TRUE(tuner.driver().WaitScriptServed(ScriptTime(codes.size())))
      << ScriptNotServed(codes.size(), ScriptTime(codes.size()));
  tuner.Destroy();

  EXPECT_EQ((Names{"VOL+", "ChannelList", "Power Off", "Power Off"}), tuner.host().names());
  ExpectOnTheWorkersThread(tuner.host());

  const std::vector<fakes::ReceivedRequest> reads = tuner.driver().requests(bdaext::KSPROPSETID_FilterRemote);
  ASSERT_GE(reads.size(), codes.size());
  Bytes header = fakes::GuidBytes(bdaext::KSPROPSETID_FilterRemote);
  header.resize(sizeof(bdaext::FilterRequestHeader), 0);
  for (const fakes::ReceivedRequest& read : reads) {
    EXPECT_EQ(IOCTL_KS_PROPERTY, read.ioControl);
    EXPECT_EQ(header, read.sent);
    EXPECT_EQ((Bytes{0xFF, 0, 0, 0}), read.before);  // preset to no key before every read
    EXPECT_TRUE(read.bytesReturnedZero);
  }
}

TEST(Remote, DestructionDuringTheWorkersWaitStopsIt) {
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    RoadTuner tuner(road);
    // An empty script is served by the first read: the worker then sits in its wait.
    if (road == Road::Filter) {
      tuner.driver().ScriptRemote({});
    } else {
      tuner.propertySet().ScriptRemote({});
    }
    ASSERT_TRUE(tuner.Create());
    const bool served = road == Road::Filter ? tuner.driver().WaitScriptServed(ScriptTime(1))
                                             : tuner.propertySet().WaitScriptServed(ScriptTime(1));
    ASSERT_TRUE(served) << ScriptNotServed(1, ScriptTime(1));
    tuner.Destroy();

    // Destruction waits for the worker: nothing reaches the driver after it has returned.
    const std::size_t requestsAtDestruction =
        road == Road::Filter ? tuner.driver().requests().size() : tuner.propertySet().requests().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    const std::size_t requestsLater =
        road == Road::Filter ? tuner.driver().requests().size() : tuner.propertySet().requests().size();
    EXPECT_EQ(requestsAtDestruction, requestsLater);
    if (road != Road::Filter) {
      const std::vector<ReceivedRequest> requests = tuner.propertySet().requests();
      ASSERT_FALSE(requests.empty());
      EXPECT_EQ(bdaext::TUNEREXT_REMOTE_CONTROL, requests.back().id);
      EXPECT_EQ(Bytes{2}, requests.back().sent);
    }
    EXPECT_TRUE(tuner.host().names().empty());
  }
}

}  // namespace
