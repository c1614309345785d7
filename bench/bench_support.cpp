// Rigs and statistics for the benchmarks.
#include "bench_support.h"

#include <platform/native_hooks.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace bench {

Rig::Rig(tools::Road road, bdaext::IBdaExtCallback* host, bool withWorker) : road_(road) {
  IBaseFilter* baseFilter = nullptr;
  if (road == tools::Road::Filter) {
    filter.emplace();
    baseFilter = &filter->filter;
  } else {
    pin.emplace(pinSet());
    baseFilter = &pin->filter;
  }
  if (!withWorker) native::FailNextThreadCreations(1);
  instance_ = static_cast<bdaext::CExtApiOrlisk*>(BdaExt_CreateInstance2(host, nullptr, baseFilter));
  native::FailNextThreadCreations(0);
  if (instance_ == nullptr) {
    std::fprintf(stderr, "no instance on the %s road\n", tools::RoadName(road));
    std::abort();
  }
}

Rig::~Rig() { Destroy(); }

void Rig::Destroy() {
  BdaExt_DestroyInstance(instance_);
  instance_ = nullptr;
}

void Rig::ClearRequests() {
  if (pin) pin->propertySet.ClearRequests();
  if (filter) filter->driver.ClearRequests();
}

double Milliseconds(std::chrono::nanoseconds duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

Spread SpreadOf(std::vector<std::chrono::nanoseconds> samples) {
  if (samples.empty()) return {0, 0};
  std::sort(samples.begin(), samples.end());
  const std::size_t middle = samples.size() / 2;
  // Sorted samples of 1, 2, 4 and 9 ms give middle 2, so the median is (2 + 4) / 2 = 3 ms.
  const auto median = samples.size() % 2 == 1 ? samples[middle] : (samples[middle - 1] + samples[middle]) / 2;
  return {Milliseconds(median), Milliseconds(samples.back())};
}

double MaxOf(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace bench
