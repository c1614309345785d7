// The cache of explored nodes (tools/orders/order_cache.h): its bound as given, every node kept while
// the bound allows (the table doubling as it fills), the node of fewest orders given up past it;
// a node found only with at least the budget asked for, its orders cut to that budget; the thread
// at the point part of the node.
#include <gtest/gtest.h>

#include <cstdint>

#include "tools/orders/order_cache.h"

namespace orders_test {
namespace {

using orders::Histogram;
using orders::Key;
using orders::OrderCache;

// `count` orders, one of each number of preemptions from 0 (the count's last gets the rest).
Histogram Orders(std::uint64_t count, int spread = 1) {
  Histogram orders;
  for (std::uint64_t i = 0; i < count; ++i) orders.Add(Histogram::One(), static_cast<int>(i % spread));
  return orders;
}

// Keys whose low bits count up: each bucket of the full table gets exactly four.
Key KeyNumber(std::uint64_t n) { return Key{n * 0x9E3779B97F4A7C15ULL, n}; }

TEST(OrderCache, RoundsItsBoundDownToWholeBuckets) {
  const struct {
    std::size_t asked;
    std::size_t capacity;
  } cases[] = {{0, 0}, {3, 0}, {4, 4}, {7, 4}, {8, 8}, {1000, 512}, {1024, 1024}};
  for (const auto& c : cases) {
    OrderCache cache(c.asked);
    EXPECT_EQ(cache.capacity(), c.capacity) << c.asked;
    cache.Insert(KeyNumber(1), 1, 2, Orders(3), false);
    EXPECT_EQ(cache.size(), c.capacity == 0 ? 0U : 1U) << c.asked;
    EXPECT_EQ(cache.Find(KeyNumber(1), 1, 2).has_value(), c.capacity != 0) << c.asked;
  }
}

TEST(OrderCache, KeepsEveryNodeUpToItsBoundThenGivesUpTheOneOfFewestOrders) {
  constexpr std::uint64_t kBound = 1024;
  OrderCache cache(kBound);
  for (std::uint64_t n = 0; n < kBound; ++n) cache.Insert(KeyNumber(n), 1, 0, Orders(n + 1), false);
  EXPECT_EQ(cache.size(), kBound);
  for (std::uint64_t n = 0; n < kBound; ++n) {
    const auto found = cache.Find(KeyNumber(n), 1, 0);
    ASSERT_TRUE(found.has_value()) << n;
    EXPECT_EQ(found->orders.Within(0), n + 1);
  }
  // Bucket 0 holds nodes 0, 256, 512 and 768: node 0, of one order, goes for one of more, and a node
  // of fewer orders than any there is not taken.
  cache.Insert(KeyNumber(kBound), 1, 0, Orders(5), false);
  cache.Insert(KeyNumber(kBound + 256), 1, 0, Orders(1), false);
  EXPECT_EQ(cache.size(), kBound);
  EXPECT_FALSE(cache.Find(KeyNumber(0), 1, 0).has_value());
  EXPECT_TRUE(cache.Find(KeyNumber(kBound), 1, 0).has_value());
  EXPECT_FALSE(cache.Find(KeyNumber(kBound + 256), 1, 0).has_value());
  EXPECT_TRUE(cache.Find(KeyNumber(256), 1, 0).has_value());
}

TEST(OrderCache, AnswersForABudgetUpToTheOneExploredWithAndTheThreadAtThePoint) {
  OrderCache cache(64);
  const Key key = KeyNumber(7);
  // Orders below the node using 0, 1 and 2 preemptions: 2, 2 and 1 of them.
  cache.Insert(key, 2, 2, Orders(5, 3), false);
  struct Case {
    int current;
    int budget;
    bool found;
    std::uint64_t orders;
    bool bounded;
  };
  const Case cases[] = {
      {2, 2, true, 5, false},  {2, 1, true, 4, true},   {2, 0, true, 2, true},
      {2, 3, false, 0, false}, {1, 2, false, 0, false}, {0, 0, false, 0, false},
  };
  for (const Case& c : cases) {
    const auto found = cache.Find(key, c.current, c.budget);
    ASSERT_EQ(found.has_value(), c.found) << c.current << ", " << c.budget;
    if (!found) continue;
    EXPECT_EQ(found->orders.Within(orders::kMostPreemptions), c.orders) << c.budget;
    EXPECT_EQ(found->bounded, c.bounded) << c.budget;
  }
  // Met again with less budget, the node keeps the answer of more; with more, it takes the new one.
  cache.Insert(key, 2, 1, Orders(1), true);
  EXPECT_EQ(cache.Find(key, 2, 2)->orders.Within(2), 5U);
  cache.Insert(key, 2, 3, Orders(9, 4), true);
  EXPECT_EQ(cache.Find(key, 2, 3)->orders.Within(3), 9U);
  EXPECT_TRUE(cache.Find(key, 2, 3)->bounded);
  EXPECT_EQ(cache.size(), 1U);
}

}  // namespace
}  // namespace orders_test
