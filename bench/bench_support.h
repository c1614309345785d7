// What the benchmarks share: tuners of each road with an instance made over them, a host callback
// that only counts, and the median and maximum of a set of measured durations.
#pragma once

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <vector>

#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"

namespace bench {

enum Road : int { kPinSetA = 0, kPinSetB = 1, kFilter = 2 };
const char* RoadName(int road);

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
  Rig(int road, bdaext::IBdaExtCallback* host, bool withWorker);
  Rig(const Rig&) = delete;
  Rig& operator=(const Rig&) = delete;
  ~Rig();

  bdaext::CExtApiOrlisk* instance() const { return instance_; }
  // Destroys the instance now (the destructor then has nothing left to do).
  void Destroy();
  void ClearRequests();
  const GUID& pinSet() const;

  std::optional<fakes::PinTuner> pin;
  std::optional<fakes::FilterTuner> filter;

 private:
  int road_;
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
