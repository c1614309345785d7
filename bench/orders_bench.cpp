// The explorer of every order (tools/orders/): what it adds to each scheduling point of a run, beside
// the default order's policy, over a run of threads of the shape the simulator's have (the first
// starts the others; each step touches its thread's own resources, every fourth one all share), of
// the examples' length (about 50 points) and of a long one. The pruning's cache is on, and off.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "tools/orders/explorer.h"
#include "tools/simulated_time/schedule_policy.h"

namespace {

constexpr int kThreads = 2;
constexpr int kEveryShared = 4;
constexpr orders::Resource kShared = 1;
constexpr int kPreemptions = 2;

class ThreadsRun {
 public:
  explicit ThreadsRun(int steps) : steps_(steps) {}

  // One run under `policy`; `touch` is told each resource a step touches. Returns its points.
  template <class Touch>
  std::uint64_t Run(simtime::SchedulePolicy& policy, Touch touch) {
    left_.assign(kThreads, steps_);
    started_ = 1;
    int holder = 1;
    std::uint64_t points = 0;
    for (;;) {
      const int done = steps_ - --left_[static_cast<std::size_t>(holder - 1)];
      touch(static_cast<orders::Resource>(100 + holder));
      if (done % kEveryShared == 0) touch(kShared);
      if (holder == 1 && done == 1) started_ = kThreads;
      runnable_.clear();
      for (int thread = 1; thread <= started_; ++thread) {
        if (left_[static_cast<std::size_t>(thread - 1)] > 0) runnable_.push_back(thread);
      }
      if (runnable_.empty()) return points;
      const int current = left_[static_cast<std::size_t>(holder - 1)] > 0 ? holder : 0;
      holder = policy.Pick(runnable_, current);
      ++points;
    }
  }

 private:
  int steps_;
  int started_ = 1;
  std::vector<int> left_;
  std::vector<int> runnable_;
};

void Report(benchmark::State& state, std::uint64_t points) {
  state.counters["points"] = static_cast<double>(points);
  // The time of one run over its points: seconds per point, printed with an SI prefix ("45n").
  state.counters["per_point"] = benchmark::Counter(
      static_cast<double>(points), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_DefaultOrderRun(benchmark::State& state) {
  ThreadsRun run(static_cast<int>(state.range(0)));
  simtime::RunUntilBlockedPolicy policy;
  std::uint64_t points = 0;
  std::uint64_t touched = 0;
  for (auto _ : state) points = run.Run(policy, [&](orders::Resource) { ++touched; });
  benchmark::DoNotOptimize(touched);
  Report(state, points);
}
BENCHMARK(BM_DefaultOrderRun)->ArgName("steps")->Arg(25)->Arg(200);

// One iteration is one run of the exploration at two preemptions; an exploration that ends is begun
// again, outside the timing.
void BM_ExploredRun(benchmark::State& state) {
  ThreadsRun run(static_cast<int>(state.range(0)));
  orders::Bound bound;
  bound.preemptions = kPreemptions;
  bound.mostRuns = UINT64_MAX;
  bound.cacheEntries = state.range(1) != 0 ? orders::kDefaultCacheEntries : 0;
  auto explorer = std::make_unique<orders::Explorer>(bound);
  std::uint64_t points = 0;
  std::uint64_t duplicates = 0;
  for (auto _ : state) {
    if (!explorer->NextRun()) {
      state.PauseTiming();
      explorer = std::make_unique<orders::Explorer>(bound);
      explorer->NextRun();
      state.ResumeTiming();
    }
    points = run.Run(*explorer, [&](orders::Resource resource) { explorer->Touch(resource); });
    duplicates += explorer->RunEnded(true).duplicate ? 1 : 0;
  }
  Report(state, points);
  state.counters["duplicates"] =
      benchmark::Counter(static_cast<double>(duplicates), benchmark::Counter::kAvgIterations);
  state.counters["cache"] = static_cast<double>(explorer->figures().cacheEntries);
}
BENCHMARK(BM_ExploredRun)->ArgNames({"steps", "pruning"})->ArgsProduct({{25, 200}, {0, 1}});

}  // namespace
