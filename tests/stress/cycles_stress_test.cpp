// Create/destroy cycles on every road: ten thousand in a row with nothing left behind, and instances
// destroyed at random moments of their worker's cycle (while it waits, polls, dispatches, or is held
// up in a slow driver), after which no request reaches the driver and no command the host.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <thread>
#include <tuple>
#include <vector>

#include "fakes/fake_host.h"
#include "plugin/exports.h"
#include "stress_tuner.h"
#include "tests/support/destroy.h"

namespace {

using fakes::ReceivedRequest;
using stress::Way;

constexpr int kCycles = 10000;
constexpr int kClearEvery = 1000;  // keeps the fakes' request logs small
constexpr int kConcurrentInstances = 24;
constexpr int kRounds = 2;
// Destruction falls anywhere in the first three poll periods and a little beyond.
constexpr int kLatestDestroyMs = 350;
constexpr auto kSlowRequest = std::chrono::milliseconds(3);
// Longer than one poll period: anything the worker would still do has shown by then.
constexpr auto kQuietPeriod = std::chrono::milliseconds(150);

void ClearRequests(stress::Tuner& tuner) {
  if (tuner.pin) tuner.pin->propertySet.ClearRequests();
  if (tuner.filter) tuner.filter->driver.ClearRequests();
}

std::size_t RequestCount(const stress::Tuner& tuner) {
  return tuner.pin ? tuner.pin->propertySet.requests().size() : tuner.filter->driver.requests().size();
}

class CreateDestroyCycles : public ::testing::TestWithParam<Way> {};

TEST_P(CreateDestroyCycles, LeaveReferencesHandlesAndThreadsAsTheyWere) {
  fakes::FakeHost host;
  stress::Tuner tuner(GetParam());
  const stress::PlatformBaseline baseline;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.baseFilter());
    ASSERT_NE(nullptr, instance) << "cycle " << cycle;
    ASSERT_EQ(stress::KindOf(GetParam()), static_cast<bdaext::CExtApiOrlisk*>(instance)->deviceKind());
    fakes::DestroyWithinBound(instance);
    if (cycle % kClearEvery == 0) ClearRequests(tuner);
  }
  EXPECT_TRUE(tuner.refsAtStart());
  baseline.ExpectBackToStart();
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, CreateDestroyCycles, ::testing::ValuesIn(stress::kAllWays),
                         [](const auto& info) { return stress::WayName(info.param); });

// Keys for the worker to hand over while it is being destroyed: presses and held reports mixed.
void ScriptKeys(stress::Tuner& tuner) {
  constexpr std::uint32_t kKeys[] = {0x09, 0x10000, 0x10000, 0x0F, 0x1F, 0x10000};
  if (tuner.pin) {
    std::vector<fakes::RemoteReport> reports;
    for (int i = 0; i < 10; ++i) {
      for (std::uint32_t key : kKeys) reports.push_back({S_OK, key});
    }
    tuner.pin->propertySet.ScriptRemote(reports);
  } else {
    std::vector<std::int32_t> codes;
    for (int i = 0; i < 10; ++i) {
      for (std::uint32_t key : kKeys) codes.push_back(key == 0x10000 ? 0xFF : static_cast<std::int32_t>(key));
    }
    tuner.filter->driver.ScriptRemote(codes);
  }
}

struct Victim {
  explicit Victim(Way way) : tuner(way) {}
  fakes::FakeHost host;
  stress::Tuner tuner;
  std::size_t commandsAtDestroy = 0;
  std::size_t requestsAtDestroy = 0;
  bool created = false;
};

class DestroyAtRandomMoments : public ::testing::TestWithParam<std::tuple<Way, bool>> {};

TEST_P(DestroyAtRandomMoments, StopsTheWorkerCleanly) {
  const Way way = std::get<0>(GetParam());
  const bool slowDriver = std::get<1>(GetParam());
  const unsigned seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayMs(0, kLatestDestroyMs);

  for (int round = 0; round < kRounds; ++round) {
    std::vector<std::unique_ptr<Victim>> victims;
    for (int i = 0; i < kConcurrentInstances; ++i) {
      victims.push_back(std::make_unique<Victim>(way));
      ScriptKeys(victims.back()->tuner);
      if (slowDriver && way.road != stress::Road::Filter) victims.back()->tuner.pin->propertySet.SetDelay(kSlowRequest);
      if (slowDriver && way.road == stress::Road::Filter) victims.back()->tuner.filter->driver.SetDelay(kSlowRequest);
    }
    const stress::PlatformBaseline baseline;
    std::vector<std::thread> hosts;
    for (auto& victim : victims) {
      const auto delay = std::chrono::milliseconds(delayMs(random));
      hosts.emplace_back([&victim, delay] {
        bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&victim->host, nullptr, victim->tuner.baseFilter());
        victim->created = instance != nullptr;
        std::this_thread::sleep_for(delay);
        fakes::DestroyWithinBound(instance);
        victim->commandsAtDestroy = victim->host.commands().size();
        victim->requestsAtDestroy = RequestCount(victim->tuner);
      });
    }
    for (std::thread& host : hosts) host.join();
    std::this_thread::sleep_for(kQuietPeriod);

    for (const auto& victim : victims) {
      ASSERT_TRUE(victim->created);
      EXPECT_EQ(victim->commandsAtDestroy, victim->host.commands().size());
      EXPECT_EQ(victim->requestsAtDestroy, RequestCount(victim->tuner));
      EXPECT_TRUE(victim->tuner.refsAtStart());
      if (victim->tuner.pin) {
        // The receiver was switched on first and off last, whenever destruction came.
        const auto control =
            victim->tuner.pin->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
        ASSERT_EQ(2u, control.size());
        EXPECT_EQ(fakes::Bytes{bdaext::kRemoteReceptionStart}, control[0].sent);
        EXPECT_EQ(fakes::Bytes{bdaext::kRemoteReceptionStop}, control[1].sent);
      }
    }
    baseline.ExpectBackToStart();
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRoad, DestroyAtRandomMoments,
                         ::testing::Combine(::testing::ValuesIn(stress::kAllWays), ::testing::Bool()),
                         [](const auto& info) {
                           return stress::WayName(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "SlowDriver" : "PromptDriver");
                         });

}  // namespace
