// An order's text (tools/orders/order_text.h) both ways at its edges, each refusal's sentence, and its
// replay: the threads it names at its points, the default order's choice elsewhere, and a misfit
// said after the run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/orders/order_text.h"

namespace orders_test {
namespace {

using orders::Order;

// Returns the sentence of the ToolError that ParseOrder throws, checking its exit code on the way.
// Text that parses gives "(taken)", which matches no expected sentence, so a case accepted by
// mistake fails in the caller's comparison.
std::string Refusal(const std::string& text) {
  try {
    orders::ParseOrder(text);
  } catch (const tools::ToolError& error) {
    EXPECT_EQ(error.code(), tools::kExitBadInput);
    return error.what();
  }
  return "(taken)";
}

// Writing and reading are each checked against the same literal pair, so a mistake made alike in
// both directions cannot cancel out. The last case holds the largest 64-bit unsigned point and the
// largest 32-bit signed thread number.
TEST(OrderText, ReadsBackWhatItWrites) {
  const struct {
    Order order;
    std::string text;
  } cases[] = {
      {{}, "default"},
      {{{1, 1}}, "1:1"},
      {{{12, 2}, {40, 1}}, "12:2,40:1"},
      {{{3, 2}, {4, 1}, {18446744073709551615ULL, 2147483647}}, "3:2,4:1,18446744073709551615:2147483647"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(orders::FormatOrder(c.order), c.text);
    EXPECT_EQ(orders::ParseOrder(c.text), c.order) << c.text;
  }
  // A number is digits alone; leading zeros are digits too.
  EXPECT_EQ(orders::ParseOrder("012:02"), (Order{{12, 2}}));
}

// The two overflow cases lie one above the largest values that the test before this one reads
// back: 2147483648 for a thread and 18446744073709551616 for a point.
TEST(OrderText, RefusesWhatIsNotAnOrderSayingWhy) {
  const struct {
    // A std::string, so that a case can carry a NUL: "1:2\0" is built with its length of 4,
    // because the literal alone would end at the NUL and parse as 1:2.
    std::string text;
    std::string sentence;
  } cases[] = {
      {"", "--order \"\": an order is \"default\" or choices such as 12:2,40:1"},
      {"Default", "--order \"Default\": \"Default\" names no thread: a choice is POINT:THREAD, such as 12:2"},
      {"12", "--order \"12\": \"12\" names no thread: a choice is POINT:THREAD, such as 12:2"},
      {"12:", "--order \"12:\": \"\" is not a thread's number (1 to 2147483647)"},
      {":2", "--order \":2\": \"\" is not a scheduling point's number (1 or more)"},
      {"0:1", "--order \"0:1\": \"0\" is not a scheduling point's number (1 or more)"},
      {"1:0", "--order \"1:0\": \"0\" is not a thread's number (1 to 2147483647)"},
      {"x:1", "--order \"x:1\": \"x\" is not a scheduling point's number (1 or more)"},
      {"1:2:3", "--order \"1:2:3\": \"2:3\" is not a thread's number (1 to 2147483647)"},
      {" 1:2", "--order \" 1:2\": \" 1\" is not a scheduling point's number (1 or more)"},
      {"1:+2", "--order \"1:+2\": \"+2\" is not a thread's number (1 to 2147483647)"},
      {"1:2147483648", "--order \"1:2147483648\": \"2147483648\" is not a thread's number (1 to 2147483647)"},
      {"18446744073709551616:1",
       "--order \"18446744073709551616:1\": \"18446744073709551616\" is not a scheduling point's number (1 or more)"},
      {"1:2,", "--order \"1:2,\": an empty choice (a comma too many): a choice is POINT:THREAD, such as 12:2"},
      {",1:2", "--order \",1:2\": an empty choice (a comma too many): a choice is POINT:THREAD, such as 12:2"},
      {"1:2,,3:1", "--order \"1:2,,3:1\": an empty choice (a comma too many): a choice is POINT:THREAD, such as 12:2"},
      {"5:1,5:2", "--order \"5:1,5:2\": point 5 is given twice"},
      {"5:1,3:2", "--order \"5:1,3:2\": point 3 comes after point 5: the points go up"},
      {std::string("1:2\0", 4), "--order \"1:2\\u0000\": \"2\\u0000\" is not a thread's number (1 to 2147483647)"},
  };
  for (const auto& c : cases) EXPECT_EQ(Refusal(c.text), c.sentence);
}

// The points of a run as the scheduler asks them: who may go on, and the thread at the point.
struct Point {
  std::vector<int> runnable;
  // 0 when the thread at the point cannot go on itself; otherwise it is one of the runnable ones.
  int current;
};
// Point n of an order's text is kRun[n - 1]. The default order stays with the current thread and
// takes the lowest runnable one when there is none: at point 4, with current 0, it takes 1 of 1, 2
// and 3, and at point 5 it stays with 3.
const std::vector<Point> kRun = {{{1, 2}, 1}, {{1, 2}, 1}, {{2}, 0}, {{1, 2, 3}, 0}, {{1, 3}, 3}};

// The points are fixed beforehand, so a choice does not change what later points offer. `points`
// may be at most kRun.size(); a smaller number makes a run that ends early.
std::vector<int> Replay(orders::OrderReplay& replay, std::size_t points) {
  std::vector<int> chosen;
  for (std::size_t i = 0; i < points; ++i) chosen.push_back(replay.Pick(kRun[i].runnable, kRun[i].current));
  return chosen;
}

TEST(OrderReplay, TakesTheThreadsItNamesAndTheDefaultOrdersChoiceElsewhere) {
  orders::OrderReplay none(Order{});
  EXPECT_EQ(Replay(none, kRun.size()), (std::vector<int>{1, 1, 2, 1, 3}));
  // Throws on a misfit, so returning is the whole check here.
  none.CheckFitted();
  // A point may name the default order's own choice.
  orders::OrderReplay some(orders::ParseOrder("2:2,4:3,5:1"));
  // Point 2 leaves thread 1 for 2, point 3 is unnamed and has only thread 2, point 4 takes 3 where
  // the default is 1, and point 5 leaves 3 for 1.
  EXPECT_EQ(Replay(some, kRun.size()), (std::vector<int>{1, 2, 2, 3, 1}));
  some.CheckFitted();
  orders::OrderReplay same(orders::ParseOrder("1:1"));
  EXPECT_EQ(Replay(same, kRun.size()), (std::vector<int>{1, 1, 2, 1, 3}));
  same.CheckFitted();
}

// In the first case point 3 cannot have thread 1, and the choice 4:2 is then dropped as well,
// although thread 2 could go on at point 4: the replay takes 1 there.
TEST(OrderReplay, SaysAfterTheRunThatTheOrderDidNotFitIt) {
  const struct {
    std::string order;
    std::size_t points;
    std::vector<int> chosen;  // the default order's from the misfit on
    std::string sentence;
  } cases[] = {
      {"3:1,4:2",
       kRun.size(),
       {1, 1, 2, 1, 3},
       "--order 3:1,4:2 does not fit this run: at point 3 thread 1 cannot go on (the threads that can: 2)"},
      {"2:2,5:2",
       kRun.size(),
       {1, 2, 2, 1, 3},
       "--order 2:2,5:2 does not fit this run: at point 5 thread 2 cannot go on (the threads that can: 1, 3)"},
      {"2:2,6:1",
       kRun.size(),
       {1, 2, 2, 1, 3},
       "--order 2:2,6:1 does not fit this run: the run ended at point 5, before the order's point 6"},
      {"4:2", 3, {1, 1, 2}, "--order 4:2 does not fit this run: the run ended at point 3, before the order's point 4"},
  };
  for (const auto& c : cases) {
    orders::OrderReplay replay(orders::ParseOrder(c.order));
    // Pick must not throw at a misfit: the run goes on to its end with default choices, and only
    // CheckFitted reports it.
    EXPECT_EQ(Replay(replay, c.points), c.chosen) << c.order;
    try {
      replay.CheckFitted();
      // Reached only if CheckFitted returned. The failure is not fatal, so the remaining cases
      // still run.
      ADD_FAILURE() << c.order << " was taken as fitting";
    } catch (const tools::ToolError& error) {
      EXPECT_EQ(error.code(), tools::kExitBadInput);
      EXPECT_EQ(error.what(), c.sentence);
    }
  }
}

}  // namespace
}  // namespace orders_test
