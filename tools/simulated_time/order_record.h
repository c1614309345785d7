// What one run's order was: every decision of the policy it wraps, counted and hashed, so that runs
// can be told apart by the order their threads met in and a run's length can size the next policy.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/simulated_time/schedule_policy.h"

namespace simtime {

class OrderRecord final : public SchedulePolicy {
 public:
  explicit OrderRecord(SchedulePolicy& inner) : inner_(inner) {}

  // The caller holds the turn (SchedulePolicy::Pick): the count and the hash need no lock.
  int Pick(const std::vector<int>& runnable, int current) override {
    const int chosen = inner_.Pick(runnable, current);
    ++points_;
    // FNV-1a over the chosen threads, and whether each was a choice at all (more than one runnable).
    const std::uint64_t word = (static_cast<std::uint64_t>(chosen) << 1) | (runnable.size() > 1 ? 1 : 0);
    for (int shift = 0; shift < 64; shift += 8) {
      hash_ = (hash_ ^ ((word >> shift) & 0xFF)) * kFnvPrime;
    }
    return chosen;
  }

  std::uint64_t points() const { return points_; }
  std::uint64_t hash() const { return hash_; }

 private:
  static constexpr std::uint64_t kFnvOffset = 0xCBF29CE484222325ULL;
  static constexpr std::uint64_t kFnvPrime = 0x100000001B3ULL;

  SchedulePolicy& inner_;
  std::uint64_t points_ = 0;
  std::uint64_t hash_ = kFnvOffset;
};

}  // namespace simtime
