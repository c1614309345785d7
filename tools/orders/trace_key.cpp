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

// An event's 128 bits: two lanes of different seeds and multipliers, each word folded in by a
// multiply and a rotation, each lane finished by the full mix, so that neither lane follows from the
// other and every bit of every word reaches every bit of both.
class EventHash {
 public:
  void Add(std::uint64_t word) {
    low_ = Rotate(low_ ^ (word * 0x87C37B91114253D5ULL), 31) * 0x4CF5AD432745937FULL;
    high_ = Rotate(high_ + (word * 0x9E3779B97F4A7C15ULL), 29) * 0xC2B2AE3D27D4EB4FULL;
  }
  std::uint64_t low() const { return Mix(low_); }
  std::uint64_t high() const { return Mix(high_ ^ 0xFF51AFD7ED558CCDULL); }

 private:
  static std::uint64_t Rotate(std::uint64_t x, int by) { return (x << by) | (x >> (64 - by)); }
  std::uint64_t low_ = 0x243F6A8885A308D3ULL;
  std::uint64_t high_ = 0x13198A2E03707344ULL;
};

constexpr std::uint64_t kResourceSeed = 0xA4093822299F31D0ULL;
constexpr std::size_t kFirstSlots = 64;

// A resource's first slot among `slots` (a power of two): the high bits of a multiplicative hash.
std::size_t SlotOf(Resource resource, std::size_t slots) {
  return static_cast<std::size_t>((resource * 0x9E3779B97F4A7C15ULL) >> 32) & (slots - 1);
}

}  // namespace

void TraceKey::Reset() {
  key_ = Key{};
  rows_ = 0;
  threadRows_.clear();
  touched_.clear();
  slotsUsed_ = 0;
  if (++run_ == 0) {
    // After 2^32 runs the stamps come round: the old ones are wiped once.
    std::fill(slots_.begin(), slots_.end(), Slot{});
    run_ = 1;
  }
}

void TraceKey::GrowSlots() {
  std::vector<Slot> old(std::max<std::size_t>(slots_.size() * 2, kFirstSlots));
  old.swap(slots_);
  slotsUsed_ = 0;
  for (const Slot& slot : old) {
    if (slot.run != run_) continue;
    std::size_t at = SlotOf(slot.resource, slots_.size());
    while (slots_[at].run == run_) at = (at + 1) & (slots_.size() - 1);
    slots_[at] = slot;
    ++slotsUsed_;
  }
}

TraceKey::Row TraceKey::RowOf(Resource resource) {
  if ((slotsUsed_ + 1) * 2 > slots_.size()) GrowSlots();
  std::size_t at = SlotOf(resource, slots_.size());
  while (slots_[at].run == run_) {
    if (slots_[at].resource == resource) return slots_[at].row;
    at = (at + 1) & (slots_.size() - 1);
  }
  slots_[at] = Slot{resource, NewRow(), run_};
  ++slotsUsed_;
  return slots_[at].row;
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
    touchedRows_.push_back(RowOf(resource));
    touchedHash += Mix(resource ^ kResourceSeed);
  }
  const std::uint32_t* own = Clock(threadRows_[self]);
  event_.assign(own, own + width_);
  for (const Row row : touchedRows_) {
    const std::uint32_t* last = Clock(row);
    for (std::size_t i = 0; i < width_; ++i) event_[i] = std::max(event_[i], last[i]);
  }
  ++event_[self];

  // The thread and what it touched, then its clock (its own count among it): only the threads the
  // step depends on, since a clock's width follows how many threads the run has had, which two
  // equivalent prefixes need not share at the same step.
  EventHash hash;
  hash.Add(touchedHash);
  hash.Add((static_cast<std::uint64_t>(touched_.size()) << 32) | static_cast<std::uint32_t>(thread));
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
