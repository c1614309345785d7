// DiSEqC: the wall time of a SendDiSEqC of count c and pause p over 50 calls (median and max, with
// the budget (c - 1) * p + 2 ms beside them), and the plug-in's own cost of one transmission with a
// driver that returns at once and no pause.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "bench_support.h"
#include "fakes/diseqc_cases.h"

namespace {

constexpr int kWallTimeCalls = 50;
constexpr double kWallTimeSlackMs = 2.0;
constexpr int kClearEvery = 4096;  // keeps the driver fake's request log small
constexpr int kRepetitions = 10;

bdaext::DiSEqCCommand Command(std::int32_t count, std::int32_t pauseMs) {
  return diseqc_cases::MakeCommand({0xE0, 0x10, 0x38, 0xF0}, count, pauseMs);
}

// Arguments: road, count, pause in ms.
void BM_DiSEqCWallTime(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
  const auto count = static_cast<std::int32_t>(state.range(1));
  const auto pauseMs = static_cast<std::int32_t>(state.range(2));
  bench::CountingHost host;
  bench::Rig rig(road, &host, /*withWorker=*/false);
  std::vector<std::chrono::nanoseconds> samples;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    bdaext::DiSEqCCommand command = Command(count, pauseMs);
    const auto start = std::chrono::steady_clock::now();
    const bool sent = rig.instance()->SendDiSEqC(&command);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    benchmark::DoNotOptimize(sent);
    state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    samples.push_back(elapsed);
  }
  const bench::Spread spread = bench::SpreadOf(samples);
  const double budgetMs = (count - 1) * pauseMs + kWallTimeSlackMs;
  state.counters["median_ms"] = spread.medianMs;
  state.counters["max_ms"] = spread.maxMs;
  state.counters["budget_ms"] = budgetMs;
  state.counters["within"] = spread.maxMs <= budgetMs ? 1 : 0;
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_DiSEqCWallTime)
    ->ArgNames({"road", "count", "pauseMs"})
    ->ArgsProduct({{bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter)}, {1}, {0}})
    ->ArgsProduct({{bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter)}, {2, 3}, {15}})
    ->ArgsProduct({{bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter)}, {4}, {20}})
    ->Iterations(kWallTimeCalls)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One transmission (count 1, pause 0) through the fake driver, which records it and returns at once.
void BM_DiSEqCTransmission(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
  bench::CountingHost host;
  bench::Rig rig(road, &host, /*withWorker=*/false);
  const bdaext::DiSEqCCommand original = Command(1, 0);
  int sinceClear = 0;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    bdaext::DiSEqCCommand command = original;
    benchmark::DoNotOptimize(rig.instance()->SendDiSEqC(&command));
    if (++sinceClear == kClearEvery) {
      state.PauseTiming();
      rig.ClearRequests();
      sinceClear = 0;
      state.ResumeTiming();
    }
  }
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_DiSEqCTransmission)
    ->ArgName("road")
    ->DenseRange(bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter))
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->ComputeStatistics("max", bench::MaxOf)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
