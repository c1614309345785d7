// The nodes of the tree of choices explored to the end, by the trace of their prefix and the thread
// at their point, each with the budget it was explored with and the orders under it: what a node met
// later, in an equivalent state, stands for without being explored again.
//
// Bounded in memory: buckets of four entries, a node's bucket chosen by its key. The table doubles
// as it fills past half, from a few buckets up to the bound, so that a small exploration does not pay
// for a large table. A full bucket gives up the entry that stands for the fewest orders, unless the
// new one stands for fewer still. An entry given up costs pruning only, never coverage: a node met
// again is explored again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "tools/orders/histogram.h"
#include "tools/orders/trace_key.h"

namespace orders {

class OrderCache {
 public:
  // At most `entries`: rounded down to a power of two buckets of four; under four, nothing is held.
  explicit OrderCache(std::size_t entries);
  // About 100 bytes each.
  static constexpr std::size_t kEntryBytes = 96;

  struct Found {
    Histogram orders;       // those within the budget asked for, by the preemptions they use below the node
    bool bounded;           // whether the budget cut some order off below the node
    std::uint64_t outcome;  // what the run that went on from it in the default order ended with
  };
  // A node of this trace and thread explored with at least `budget` preemptions left, if one is held.
  std::optional<Found> Find(const Key& key, int current, int budget) const;
  // A node explored to the end with `budget` preemptions left: `below` the orders under it, `bounded`
  // whether the budget cut alternatives off under it, `outcome` what the run that went on from it in the
  // default order ended with.
  void Insert(const Key& key, int current, int budget, const Histogram& below, bool bounded, std::uint64_t outcome = 0);

  std::size_t size() const { return size_; }
  // The bound; the table holds fewer until it needs them.
  std::size_t capacity() const { return most_; }

 private:
  static constexpr std::size_t kWays = 4;
  struct Entry {
    Key key;
    std::int32_t current = 0;
    std::int8_t budget = kEmpty;
    bool bounded = false;
    Histogram below;
    std::uint64_t outcome = 0;
  };
  static constexpr std::int8_t kEmpty = -1;

  static constexpr std::size_t kFirstBuckets = 16;

  std::size_t Bucket(const Key& key) const { return static_cast<std::size_t>(key.low & mask_) * kWays; }
  // Doubles the buckets, each entry moved to its bucket in the new table.
  void Grow();
  void Place(const Entry& entry);

  std::size_t most_ = 0;
  std::vector<Entry> entries_;
  std::uint64_t mask_ = 0;
  std::size_t size_ = 0;
};

}  // namespace orders
