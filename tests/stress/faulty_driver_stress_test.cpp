// Drivers that fail every request, drivers that answer slowly, and a platform whose events and
// threads cannot be had: the plug-in reports failure where the host can see it, never hangs beyond
// what the driver takes, and leaves nothing behind.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <ostream>
#include <random>
#include <thread>
#include <vector>

#include "fakes/diseqc_cases.h"
#include "fakes/fake_host.h"
#include "plugin/exports.h"
#include "stress_tuner.h"
#include "tests/support/destroy.h"

namespace {

using fakes::ReceivedRequest;
using stress::Way;

constexpr int kCommandsAgainstFailingDriver = 200;
constexpr int kFailingReports = 5;
constexpr auto kSlowRequest = std::chrono::milliseconds(20);
constexpr std::int32_t kSlowCount = 3;
constexpr std::int32_t kSlowPauseMs = 5;
constexpr int kPlatformFaultCycles = 2000;

bdaext::DiSEqCCommand Command(std::int32_t count, std::int32_t pauseMs) {
  return diseqc_cases::MakeCommand({0xE0, 0x10, 0x38, 0xF0}, count, pauseMs);
}

// Every request of the driver fails: on the pin road detection still succeeds (it only asks what is
// supported), on the filter road only when the driver fills the answer before it reports the error.
struct FailingCase {
  const char* name;
  Way way;
  bool answerOnFailure;  // filter road only
  bool instanceExpected;
};
// Test runners name a case by its name rather than by its bytes.
void PrintTo(const FailingCase& c, std::ostream* os) { *os << c.name; }

const FailingCase kFailingCases[] = {
    {"PinSetA", Way{stress::Road::PinA}, false, true},
    {"PinSetB", Way{stress::Road::PinB}, false, true},
    {"FilterAnswersThenFails", Way{stress::Road::Filter}, true, true},
    {"FilterFailsSilently", Way{stress::Road::Filter}, false, false},
    {"FilterIdentityAnswersThenFails", Way{stress::Road::Filter, stress::Recognition::ByIdentity}, true, true},
};

class FailingDriver : public ::testing::TestWithParam<FailingCase> {};

TEST_P(FailingDriver, EveryCommandReportsFailureAndNothingIsLeftBehind) {
  const FailingCase& c = GetParam();
  fakes::FakeHost host;
  stress::Tuner tuner(c.way);
  if (tuner.pin) {
    for (DWORD id : {bdaext::TUNEREXT_DISEQC, bdaext::TUNEREXT_REMOTE_CONTROL})
      tuner.pin->propertySet.SetResultFor(id, E_FAIL);
    tuner.pin->propertySet.ScriptRemote(std::vector<fakes::RemoteReport>(kFailingReports, {E_FAIL, 0x09}));
  } else {
    tuner.filter->driver.SetResult(E_FAIL);
    tuner.filter->driver.SetAnswerOnFailure(c.answerOnFailure);
  }
  const stress::PlatformBaseline baseline;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
  ASSERT_EQ(c.instanceExpected, instance != nullptr);
  if (instance != nullptr) {
    for (int i = 0; i < kCommandsAgainstFailingDriver; ++i) {
      bdaext::DiSEqCCommand command = Command(3, 0);
      EXPECT_FALSE(instance->SendDiSEqC(&command));
    }
    // Let the worker meet the failing driver for a few polls, if it still runs.
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    fakes::DestroyWithinBound(instance);
  }
  if (tuner.pin) {
    // The receiver could not be switched on, so the worker gave up without polling.
    EXPECT_EQ(1u,
              tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).size());
    EXPECT_TRUE(tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).empty());
  }
  EXPECT_TRUE(host.commands().empty());
  EXPECT_TRUE(tuner.refsAtStart());
  baseline.ExpectBackToStart();
}

INSTANTIATE_TEST_SUITE_P(Cases, FailingDriver, ::testing::ValuesIn(kFailingCases),
                         [](const auto& info) { return std::string(info.param.name); });

void SlowDown(stress::Tuner& tuner) {
  if (tuner.pin) tuner.pin->propertySet.SetDelay(kSlowRequest);
  if (tuner.filter) tuner.filter->driver.SetDelay(kSlowRequest);
}

std::size_t DiSEqCRequests(const stress::Tuner& tuner) {
  return tuner.pin ? tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC).size()
                   : tuner.filter->driver.requests(bdaext::KSPROPSETID_FilterDiSEqC).size();
}

class SlowDriver : public ::testing::TestWithParam<Way> {};

TEST_P(SlowDriver, DiSEqCWaitsForEveryTransmission) {
  fakes::FakeHost host;
  stress::Tuner tuner(GetParam());
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
  ASSERT_NE(nullptr, instance);
  SlowDown(tuner);

  bdaext::DiSEqCCommand command = Command(kSlowCount, kSlowPauseMs);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(instance->SendDiSEqC(&command));
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(static_cast<std::size_t>(kSlowCount), DiSEqCRequests(tuner));
  // A lower bound only: the transmissions were not cut short to make up for the slow driver.
  EXPECT_GE(elapsed, kSlowCount * kSlowRequest + (kSlowCount - 1) * std::chrono::milliseconds(kSlowPauseMs));

  fakes::DestroyWithinBound(instance);
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST_P(SlowDriver, DestructionWaitsForTheRequestInProgress) {
  fakes::FakeHost host;
  stress::Tuner tuner(GetParam());
  SlowDown(tuner);
  const stress::PlatformBaseline baseline;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
  ASSERT_NE(nullptr, instance);
  // Pin road: the worker is switching the receiver on; filter road: it is in its first slow read.
  std::this_thread::sleep_for(std::chrono::milliseconds(tuner.pin ? 5 : 110));
  fakes::DestroyWithinBound(instance);

  if (tuner.pin) {
    EXPECT_EQ(2u,
              tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL).size());
  }
  const std::size_t requests =
      tuner.pin ? tuner.pin->propertySet.requests().size() : tuner.filter->driver.requests().size();
  std::this_thread::sleep_for(2 * kSlowRequest);
  EXPECT_EQ(requests, tuner.pin ? tuner.pin->propertySet.requests().size() : tuner.filter->driver.requests().size());
  EXPECT_TRUE(tuner.refsAtStart());
  baseline.ExpectBackToStart();
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, SlowDriver, ::testing::ValuesIn(stress::kAllWays),
                         [](const auto& info) { return stress::WayName(info.param); });

// Events and threads that cannot be created, at random: without its stop event there is no instance;
// without its worker the instance still sends DiSEqC. Nothing leaks either way.
TEST(PlatformFaults, RandomCreationFailuresLeaveNothingBehind) {
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  fakes::FakeHost host;
  stress::Tuner pinTuner(Way{stress::Road::PinA});
  stress::Tuner filterTuner(Way{stress::Road::Filter});
  const stress::PlatformBaseline baseline;
  for (int cycle = 0; cycle < kPlatformFaultCycles; ++cycle) {
    stress::Tuner& tuner = random() % 2 == 0 ? pinTuner : filterTuner;
    const bool noEvent = random() % 4 == 0;
    const bool noThread = random() % 4 == 0;
    native::FailNextEventCreations(noEvent ? 1 : 0);
    native::FailNextThreadCreations(noThread ? 1 : 0);
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
    native::FailNextEventCreations(0);
    native::FailNextThreadCreations(0);
    ASSERT_EQ(noEvent, instance == nullptr) << "cycle " << cycle;
    if (instance == nullptr) continue;
    bdaext::DiSEqCCommand command = Command(1, 0);
    EXPECT_TRUE(instance->SendDiSEqC(&command));
    fakes::DestroyWithinBound(instance);
    if (tuner.pin) tuner.pin->propertySet.ClearRequests();
    if (tuner.filter) tuner.filter->driver.ClearRequests();
  }
  EXPECT_TRUE(pinTuner.refsAtStart());
  EXPECT_TRUE(filterTuner.refsAtStart());
  baseline.ExpectBackToStart();
}

}  // namespace
