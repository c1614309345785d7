// The tests' bounded waits return only once what they wait for has happened: a wait that gave up
// early would let a test look at the plug-in before the worker had ended, and pass by luck.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "tests/support/bounded.h"

namespace {

TEST(BoundedWaits, AwaitWithinReturnsOnlyOnceTheConditionHolds) {
  // True from the fourth look on, however fast the machine.
  int looks = 0;
  fakes::AwaitWithin(std::chrono::seconds(5), "the fourth look", "the wait gave up", [&] { return ++looks >= 4; });
  EXPECT_EQ(looks, 4);
}

TEST(BoundedWaits, RunWithinReturnsOnceTheFunctionHasRun) {
  std::atomic<bool> ran{false};
  fakes::RunWithin(std::chrono::seconds(5), "the function", "it never returned", [&] { ran = true; });
  EXPECT_TRUE(ran.load());
}

}  // namespace
