// What the benchmarks share: tuners of each road with an instance made over them, a host callback
// that only counts, and the median and maximum of a set of measured durations.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "tools/driver_request/road.h"
#include "tools/request_words/names.h"

namespace bench {

// A benchmark's road argument (BENCHMARKS.md: road:0 pin set A, road:1 pin set B, road:2 the filter
// handle), and the road it names.
constexpr std::int64_t RoadArg(tools::Road road) { return static_cast<std::int64_t>(road); }
inline tools::Road RoadOf(const benchmark::State& state) { return static_cast<tools::Road>(state.range(0)); }

// The host's callback at its cheapest: FakeHost keeps every name it is given, which would make the
// benchmark time its own allocations.
class CountingHost final : public bdaext::IBdaExtCallback {
 public:
  void OnCommand(const char* /*name*/) override { commands_.fetch_add(1, std::memory_order_relaxed); }
  long commands() const { return commands_.load(); }

 private:
  std::atomic<long> commands_{0};
};

// One tuner of the road (the shared fakes of the tests, answering at once) and an instance over it.
// `withWorker` false makes the instance without its worker, so that a benchmark can drive polls itself.
class Rig {
 public:
  Rig(tools::Road road, bdaext::IBdaExtCallback* host, bool withWorker);
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  ~Rig();

  bdaext::CExtApiOrlisk* instance() const { return instance_; }
  // Destroys the instance now (the destructor then has nothing left to do).
  void Destroy();
  void ClearRequests();
  const GUID& pinSet() const { return tools::RoadSet(road_); }

  std::optional<fakes::PinTuner> pin;
  std::optional<fakes::FilterTuner> filter;

 private:
  tools::Road road_;
  bdaext::CExtApiOrlisk* instance_ = nullptr;
};

struct Spread {
  double medianMs;
  double maxMs;
};
Spread SpreadOf(std::vector<std::chrono::nanoseconds> samples);
double Milliseconds(std::chrono::nanoseconds duration);

// The benchmark's own "max" statistic next to Google Benchmark's mean and median.
double MaxOf(const std::vector<double>& values);

}  // namespace bench
