// The remote worker: the plug-in's own cost of one poll with its dispatch (driver and host
// returning at once; every poll finds a key, so every poll dispatches), and 64 instances polling at
// once, whose poll periods are taken from the fake driver's request timestamps.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "remote/poll_period.h"
#include "remote/remote_poll_seam.h"

namespace {

constexpr int kScriptLength = 4096;  // reports served between two refills, outside the timing
constexpr std::uint32_t kVolumeUp = 0x09;
constexpr int kRepetitions = 10;
constexpr int kInstances = 64;
constexpr auto kPollingRun = std::chrono::seconds(3);
constexpr double kPeriodMs = bdaext::kRemotePollPeriodMs;

void Refill(bench::Rig& rig) {
  rig.ClearRequests();
  if (rig.pin) {
    rig.pin->propertySet.ScriptRemote(std::vector<fakes::RemoteReport>(kScriptLength, {S_OK, kVolumeUp}));
  } else {
    rig.filter->driver.ScriptRemote(std::vector<std::int32_t>(kScriptLength, static_cast<std::int32_t>(kVolumeUp)));
  }
}

void BM_PollAndDispatch(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
  bench::CountingHost host;
  bench::Rig rig(road, &host, /*withWorker=*/false);
  bdaext::RemotePollSeam::PinRemoteState pinState;
  Refill(rig);
  int served = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    if (rig.pin) {
      bdaext::RemotePollSeam::PollPinSetOnce(*rig.instance(), rig.pinSet(), pinState);
    } else {
      bdaext::RemotePollSeam::PollFilterOnce(*rig.instance());
    }
    if (++served == kScriptLength) {
      state.PauseTiming();
      Refill(rig);
      served = 0;
      state.ResumeTiming();
    }
  }
  if (host.commands() != static_cast<long>(state.iterations())) state.SkipWithError("a poll did not dispatch");
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_PollAndDispatch)
    ->ArgName("road")
    ->DenseRange(bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter))
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", bench::MaxOf)
    ->Unit(benchmark::kMicrosecond);

// The times at which the worker's remote reads reached the driver.
std::vector<std::chrono::steady_clock::time_point> PollTimes(const bench::Rig& rig) {
  std::vector<std::chrono::steady_clock::time_point> times;
  if (rig.pin) {
    for (const auto& request :
         rig.pin->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE)) {
      times.push_back(request.at);
    }
  } else {
    for (const auto& request : rig.filter->driver.requests(bdaext::KSPROPSETID_FilterRemote))
      times.push_back(request.at);
  }
  return times;
}

void BM_SixtyFourInstancesPolling(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
  bench::CountingHost host;
  std::vector<double> medians;
  std::vector<std::chrono::nanoseconds> allPeriods;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    std::vector<std::unique_ptr<bench::Rig>> rigs;
    for (int i = 0; i < kInstances; ++i) {
      rigs.push_back(std::make_unique<bench::Rig>(road, &host, /*withWorker=*/true));
      rigs.back()->ClearRequests();  // detection's requests are not polls
    }
    std::this_thread::sleep_for(kPollingRun);
    for (auto& rig : rigs) rig->Destroy();
    for (const auto& rig : rigs) {
      const auto times = PollTimes(*rig);
      std::vector<std::chrono::nanoseconds> periods;
      for (std::size_t i = 1; i < times.size(); ++i) periods.push_back(times[i] - times[i - 1]);
      allPeriods.insert(allPeriods.end(), periods.begin(), periods.end());
      medians.push_back(bench::SpreadOf(periods).medianMs);
    }
  }
  std::sort(medians.begin(), medians.end());
  const bench::Spread overall = bench::SpreadOf(allPeriods);
  const double worstMedianDeviation = std::max(kPeriodMs - medians.front(), medians.back() - kPeriodMs);
  state.counters["instances"] = kInstances;
  state.counters["median_period_ms"] = overall.medianMs;
  state.counters["lowest_instance_median_ms"] = medians.front();
  state.counters["highest_instance_median_ms"] = medians.back();
  state.counters["max_period_ms"] = overall.maxMs;
  state.counters["within"] = worstMedianDeviation <= 10.0 ? 1 : 0;
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_SixtyFourInstancesPolling)
    ->ArgName("road")
    ->Args({bench::RoadArg(tools::Road::PinA)})
    ->Args({bench::RoadArg(tools::Road::Filter)})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
