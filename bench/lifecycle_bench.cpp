// Destruction latency: BdaExt_DestroyInstance of an instance whose worker waits for its next poll,
// over 100 instances (median and max); and the host's destruction from inside OnCommand, on the
// worker's own thread: how long the call takes, and when the worker has ended after it.
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include <platform/native_hooks.h>

#include "bench_support.h"
#include "fakes/key_tuner.h"

namespace {

constexpr int kInstances = 100;
// Long enough for every worker to have reached its wait (and, on the pin road, switched the
// receiver on), short of the first poll 100 ms away.
constexpr auto kSettle = std::chrono::milliseconds(30);

void BM_DestroyWaitingInstance(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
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
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_DestroyWaitingInstance)
    ->ArgName("road")
    ->DenseRange(bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

// Destroys the instance it is given from inside the first OnCommand, and notes when the call began
// and returned.
class DestroyingHost final : public bdaext::IBdaExtCallback {
 public:
  void Arm(bdaext::IBdaExtInterface* instance) { instance_.store(instance); }
  void OnCommand(const char* /*name*/) override {
    bdaext::IBdaExtInterface* instance = instance_.exchange(nullptr);
    if (instance == nullptr) return;
    called_ = std::chrono::steady_clock::now();
    BdaExt_DestroyInstance(instance);
    returned_ = std::chrono::steady_clock::now();
    done_.store(true);
  }
  bool done() const { return done_.load(); }
  std::chrono::steady_clock::time_point called() const { return called_; }
  std::chrono::steady_clock::time_point returned() const { return returned_; }

 private:
  std::atomic<bdaext::IBdaExtInterface*> instance_{nullptr};
  std::atomic<bool> done_{false};
  std::chrono::steady_clock::time_point called_;
  std::chrono::steady_clock::time_point returned_;
};

constexpr int kInsideInstances = 20;  // one at a time: each waits 100 ms for its first poll

void BM_DestroyFromInsideOnCommand(benchmark::State& state) {
  const tools::Road road = bench::RoadOf(state);
  std::vector<std::chrono::nanoseconds> toReturn;
  std::vector<std::chrono::nanoseconds> toWorkerEnd;
  for (auto _ : state) {  // NOLINT(clang-analyzer-deadcode.DeadStores): the library's loop idiom
    for (int i = 0; i < kInsideInstances; ++i) {
      fakes::KeyTuner tuner(road);
      DestroyingHost host;
      bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.filter());
      if (instance == nullptr) {
        state.SkipWithError("no instance");
        return;
      }
      host.Arm(instance);
      while (!host.done()) std::this_thread::yield();
      // The worker's very last act gives back its reference on the module.
      while (native::ModuleReferenceCount() != 0) std::this_thread::yield();
      const auto ended = std::chrono::steady_clock::now();
      toReturn.push_back(host.returned() - host.called());
      toWorkerEnd.push_back(ended - host.called());
    }
  }
  const bench::Spread returned = bench::SpreadOf(toReturn);
  const bench::Spread ended = bench::SpreadOf(toWorkerEnd);
  state.counters["instances"] = static_cast<double>(toReturn.size());
  state.counters["return_median_ms"] = returned.medianMs;
  state.counters["return_max_ms"] = returned.maxMs;
  state.counters["end_median_ms"] = ended.medianMs;
  state.counters["end_max_ms"] = ended.maxMs;
  state.SetLabel(tools::RoadName(road));
}
BENCHMARK(BM_DestroyFromInsideOnCommand)
    ->ArgName("road")
    ->DenseRange(bench::RoadArg(tools::Road::PinA), bench::RoadArg(tools::Road::Filter))
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
