// Vector clocks of a run's steps, and the commutative sum of the steps' hashes.
#include "tools/orders/trace_key.h"

#include <algorithm>

namespace orders {
namespace {

// The finalizer of a well-known 64-bit hash: every bit of the input moves about half of the output's.
std::uint64_t Mix(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xFF51AFD7ED558CCDULL;
  x ^= x >> 33;
  x *= 0xC4CEB9FE1A85EC53ULL;
  x ^= x >> 33;
  return x;
}

// An event's 128 bits, two lanes of different seeds and steps, so that neither lane follows from the
// other.
class EventHash {
 public:
  void Add(std::uint64_t word) {
    low_ = Mix(low_ ^ word);
    high_ = Mix(high_ + word * 0x9E3779B97F4A7C15ULL);
  }
  std::uint64_t low() const { return low_; }
  std::uint64_t high() const { return high_; }

 private:
  std::uint64_t low_ = 0x243F6A8885A308D3ULL;
  std::uint64_t high_ = 0x13198A2E03707344ULL;
};

constexpr std::uint64_t kResourceSeed = 0xA4093822299F31D0ULL;

}  // namespace

void TraceKey::Reset() {
  key_ = Key{};
  rows_ = 0;
  threadRows_.clear();
  resourceRows_.clear();
  touched_.clear();
}

void TraceKey::Touch(Resource resource) {
  if (std::find(touched_.begin(), touched_.end(), resource) == touched_.end()) touched_.push_back(resource);
}

TraceKey::Row TraceKey::NewRow() {
  if ((rows_ + 1) * width_ > clocks_.size()) clocks_.resize((rows_ + 1) * width_ * 2);
  const Row row = static_cast<Row>(rows_++);
  std::fill_n(Clock(row), width_, 0U);
  return row;
}

void TraceKey::Widen(std::size_t threads) {
  const std::size_t width = std::max(threads, width_ * 2);
  std::vector<std::uint32_t> wider(std::max(rows_, std::size_t{1}) * width * 2, 0U);
  for (std::size_t row = 0; row < rows_; ++row) {
    std::copy_n(clocks_.data() + row * width_, width_, wider.data() + row * width);
  }
  clocks_.swap(wider);
  width_ = width;
}

void TraceKey::Close(int thread) {
  if (thread <= 0) return;
  const std::size_t self = static_cast<std::size_t>(thread) - 1;
  if (self >= width_) Widen(self + 1);
  if (threadRows_.size() <= self) threadRows_.resize(self + 1, kNoRow);
  if (threadRows_[self] == kNoRow) threadRows_[self] = NewRow();
  // Every resource gets its row first: a new row may move the clocks.
  std::uint64_t touchedHash = 0;
  touchedRows_.clear();
  for (const Resource resource : touched_) {
    auto found = resourceRows_.find(resource);
    touchedRows_.push_back(found != resourceRows_.end() ? found->second
                                                        : resourceRows_.emplace(resource, NewRow()).first->second);
    touchedHash += Mix(resource ^ kResourceSeed);
  }
  const std::uint32_t* own = Clock(threadRows_[self]);
  event_.assign(own, own + width_);
  for (const Row row : touchedRows_) {
    const std::uint32_t* last = Clock(row);
    for (std::size_t i = 0; i < width_; ++i) event_[i] = std::max(event_[i], last[i]);
  }
  ++event_[self];

  EventHash hash;
  hash.Add(static_cast<std::uint64_t>(thread));
  hash.Add(event_[self]);
  hash.Add(touchedHash);
  hash.Add(touched_.size());
  // Only the threads the step depends on: a clock's width follows how many threads the run has had,
  // which two equivalent prefixes need not share at the same step.
  for (std::size_t i = 0; i < width_; ++i) {
    if (event_[i] != 0) hash.Add((static_cast<std::uint64_t>(i + 1) << 32) | event_[i]);
  }
  key_.low += hash.low();
  key_.high += hash.high();

  std::copy(event_.begin(), event_.end(), Clock(threadRows_[self]));
  for (const Row row : touchedRows_) std::copy(event_.begin(), event_.end(), Clock(row));
  touched_.clear();
}

}  // namespace orders
