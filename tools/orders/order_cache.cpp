// A bucket of four per key, the table doubled up to the bound as it fills, and in a full bucket the
// entry of fewest orders given up.
#include "tools/orders/order_cache.h"

#include <algorithm>

namespace orders {

static_assert(sizeof(Histogram) + sizeof(Key) + 16 == OrderCache::kEntryBytes, "an entry's size, as said");

OrderCache::OrderCache(std::size_t entries) {
  std::size_t buckets = 0;
  if (entries >= kWays) {
    buckets = 1;
    while (buckets * 2 <= entries / kWays) buckets *= 2;
  }
  most_ = buckets * kWays;
  const std::size_t first = std::min(buckets, kFirstBuckets);
  entries_.resize(first * kWays);
  mask_ = first == 0 ? 0 : first - 1;
}

std::optional<OrderCache::Found> OrderCache::Find(const Key& key, int current, int budget) const {
  if (entries_.empty()) return std::nullopt;
  const std::size_t first = Bucket(key);
  for (std::size_t way = 0; way < kWays; ++way) {
    const Entry& entry = entries_[first + way];
    if (entry.budget == kEmpty || entry.key != key || entry.current != current) continue;
    if (entry.budget < budget) return std::nullopt;
    return Found{entry.below.Truncated(budget), entry.bounded || entry.below.Beyond(budget), entry.outcome};
  }
  return std::nullopt;
}

void OrderCache::Grow() {
  std::vector<Entry> old(entries_.size() * 2);
  old.swap(entries_);
  mask_ = mask_ * 2 + 1;
  for (const Entry& entry : old) {
    if (entry.budget != kEmpty) Place(entry);
  }
}

// Into an empty way of its bucket; there is one, each bucket of the table before having split in two.
void OrderCache::Place(const Entry& entry) {
  const std::size_t first = Bucket(entry.key);
  for (std::size_t way = 0; way < kWays; ++way) {
    if (entries_[first + way].budget == kEmpty) {
      entries_[first + way] = entry;
      return;
    }
  }
}

void OrderCache::Insert(const Key& key, int current, int budget, const Histogram& below, bool bounded,
                        std::uint64_t outcome) {
  if (entries_.empty() || budget < 0) return;
  if (size_ * 2 >= entries_.size() && entries_.size() < most_) Grow();
  const Entry entered{key, current, static_cast<std::int8_t>(budget), bounded, below, outcome};
  const std::size_t first = Bucket(key);
  Entry* empty = nullptr;
  Entry* fewest = nullptr;
  for (std::size_t way = 0; way < kWays; ++way) {
    Entry& entry = entries_[first + way];
    if (entry.budget == kEmpty) {
      if (empty == nullptr) empty = &entry;
    } else if (entry.key == key && entry.current == current) {
      // Met again with more budget left, it was explored again: the larger budget answers more.
      if (budget >= entry.budget) entry = entered;
      return;
    } else if (fewest == nullptr || entry.below.Within(kMostPreemptions) < fewest->below.Within(kMostPreemptions)) {
      fewest = &entry;
    }
  }
  if (empty != nullptr) {
    *empty = entered;
    ++size_;
  } else if (below.Within(kMostPreemptions) >= fewest->below.Within(kMostPreemptions)) {
    *fewest = entered;
  }
}

}  // namespace orders
