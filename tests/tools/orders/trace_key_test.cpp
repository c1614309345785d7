// The key of a prefix's trace (tools/orders/trace_key.h): equal for every two prefixes the brute
// force finds equivalent by their normal forms, different for every two it does not; the same for a
// step whatever the order of its touches, not for other touches; threads numbered past the clocks'
// first width, and hundreds of resources; a run's key free of the runs before it.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "programs.h"
#include "thread_model.h"
#include "tools/orders/trace_key.h"

namespace orders_test {
namespace {

using orders::Key;
using orders::TraceKey;

struct Touched {
  int thread;
  std::vector<orders::Resource> resources;  // in the order touched
};

Key KeyOf(TraceKey& trace, const std::vector<Touched>& steps) {
  trace.Reset();
  for (const Touched& step : steps) {
    for (const orders::Resource resource : step.resources) trace.Touch(resource);
    trace.Close(step.thread);
  }
  return trace.key();
}

struct KeyOrder {
  bool operator()(const Key& a, const Key& b) const { return a.high != b.high ? a.high < b.high : a.low < b.low; }
};

TEST(TraceKey, IsEqualForEquivalentPrefixesAndOnlyForThem) {
  std::vector<Program> programs = PassingPrograms();
  for (const Race& race : Races()) programs.push_back(race.program);
  TraceKey trace;
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    std::map<std::vector<Step>, Key> keys;
    std::map<Key, std::vector<Step>, KeyOrder> traces;
    for (const Outcome& order : EveryOrder(program, 3)) {
      trace.Reset();
      std::vector<Step> prefix;
      for (const Step& step : order.steps) {
        for (const std::uint64_t resource : step.resources) trace.Touch(resource);
        trace.Close(step.thread);
        prefix.push_back(step);
        const std::vector<Step> form = NormalForm(prefix);
        const auto [byTrace, newTrace] = keys.emplace(form, trace.key());
        EXPECT_TRUE(byTrace->second == trace.key()) << "an equivalent prefix has another key";
        const auto [byKey, newKey] = traces.emplace(trace.key(), form);
        EXPECT_TRUE(byKey->second == form) << "two prefixes that are not equivalent share a key";
      }
    }
    EXPECT_GT(keys.size(), 1U);
  }
}

TEST(TraceKey, TakesAStepsTouchesAsASet) {
  TraceKey trace;
  const Key once = KeyOf(trace, {{1, {5, 6}}, {2, {6}}});
  EXPECT_TRUE(KeyOf(trace, {{1, {6, 5, 6, 5}}, {2, {6, 6}}}) == once);
  EXPECT_FALSE(KeyOf(trace, {{1, {5}}, {2, {6}}}) == once);
  EXPECT_FALSE(KeyOf(trace, {{1, {5, 6, 7}}, {2, {6}}}) == once);
  // Nothing touched is still a step of its thread.
  EXPECT_FALSE(KeyOf(trace, {{1, {5, 6}}, {2, {6}}, {2, {}}}) == once);
}

TEST(TraceKey, HoldsThreadsPastItsFirstWidthAndForgetsTheRunBefore) {
  TraceKey trace;
  // Thread 12 joins the clocks at its first step, before or after thread 3's independent one.
  const std::vector<Touched> early = {{1, {1}}, {12, {2}}, {3, {3}}, {12, {1}}, {3, {2}}};
  const std::vector<Touched> late = {{1, {1}}, {3, {3}}, {12, {2}}, {3, {2}}, {12, {1}}};
  const std::vector<Touched> swapped = {{1, {1}}, {3, {3}}, {3, {2}}, {12, {2}}, {12, {1}}};
  const Key first = KeyOf(trace, early);
  // 12's touch of 2 and 3's are now the other way round: another trace.
  EXPECT_FALSE(KeyOf(trace, swapped) == first);
  EXPECT_TRUE(KeyOf(trace, late) == first);
  EXPECT_TRUE(KeyOf(trace, early) == first);
  TraceKey fresh;
  EXPECT_TRUE(KeyOf(fresh, late) == first);
}

// Hundreds of resources, more than the table of rows first holds: two threads apart, in either
// order or taking turns, are one trace; one step that touches a resource of the other thread's
// orders them.
TEST(TraceKey, TellsApartEachOfManyResources) {
  constexpr int kSteps = 300;
  std::vector<Touched> first;
  std::vector<Touched> second;
  std::vector<Touched> turns;
  for (int i = 0; i < kSteps; ++i) {
    first.push_back({1, {static_cast<orders::Resource>(i)}});
    second.push_back({2, {static_cast<orders::Resource>(kSteps + i)}});
    turns.push_back(first.back());
    turns.push_back(second.back());
  }
  std::vector<Touched> oneThenTwo = first;
  oneThenTwo.insert(oneThenTwo.end(), second.begin(), second.end());
  std::vector<Touched> twoThenOne = second;
  twoThenOne.insert(twoThenOne.end(), first.begin(), first.end());
  TraceKey trace;
  const Key apart = KeyOf(trace, oneThenTwo);
  EXPECT_TRUE(KeyOf(trace, twoThenOne) == apart);
  EXPECT_TRUE(KeyOf(trace, turns) == apart);
  // Thread 2's last step touches thread 1's first resource too: before thread 1's step or after it.
  oneThenTwo.back().resources.push_back(0);
  twoThenOne[kSteps - 1].resources.push_back(0);
  EXPECT_FALSE(KeyOf(trace, oneThenTwo) == KeyOf(trace, twoThenOne));
}

}  // namespace
}  // namespace orders_test
