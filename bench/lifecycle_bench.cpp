// Destruction latency: BdaExt_DestroyInstance of an instance whose worker waits for its next poll,
// over 100 instances (median and max).
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "bench_support.h"

namespace {

constexpr int kInstances = 100;
// Long enough for every worker to have reached its wait (and, on the pin road, switched the
// receiver on), short of the first poll 100 ms away.
constexpr auto kSettle = std::chrono::milliseconds(30);

void BM_DestroyWaitingInstance(benchmark::State& state) {
  const auto road = static_cast<int>(state.range(0));
  bench::CountingHost host;
  std::vector<std::chrono::nanoseconds> samples;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    std::vector<std::unique_ptr<bench::Rig>> rigs;
    rigs.reserve(kInstances);
    for (int i = 0; i < kInstances; ++i) rigs.push_back(std::make_unique<bench::Rig>(road, &host, /*withWorker=*/true));
    std::this_thread::sleep_for(kSettle);
    for (auto& rig : rigs) {
      const auto start = std::chrono::steady_clock::now();
      rig->Destroy();
      samples.push_back(std::chrono::steady_clock::now() - start);
    }
  }
  const bench::Spread spread = bench::SpreadOf(samples);
  state.counters["instances"] = static_cast<double>(samples.size());
  state.counters["median_ms"] = spread.medianMs;
  state.counters["max_ms"] = spread.maxMs;
  state.counters["within"] = spread.maxMs < 2.0 ? 1 : 0;
  state.SetLabel(bench::RoadName(road));
}
BENCHMARK(BM_DestroyWaitingInstance)
    ->ArgName("road")
    ->DenseRange(bench::kPinSetA, bench::kFilter)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
