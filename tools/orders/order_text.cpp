// An order's text both ways, with a sentence for each way a text is not an order, and its replay.
#include "tools/orders/order_text.h"

#include <limits>

#include "tools/command_line/command_line.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/system_text/quoted_text.h"

namespace orders {
namespace {

constexpr std::uint64_t kLargestThread = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
constexpr const char* kForm = "a choice is POINT:THREAD, such as 12:2";

[[noreturn]] void Refuse(const std::string& sentence) { throw tools::ToolError(tools::kExitBadInput, sentence); }

std::string Threads(const std::vector<int>& threads) {
  std::string text;
  for (const int thread : threads) text += (text.empty() ? "" : ", ") + std::to_string(thread);
  return text;
}

}  // namespace

std::string FormatOrder(const Order& order) {
  if (order.empty()) return kDefaultOrderText;
  std::string text;
  for (const Choice& choice : order) {
    if (!text.empty()) text += ',';
    text += std::to_string(choice.point) + ':' + std::to_string(choice.thread);
  }
  return text;
}

Order ParseOrder(const std::string& text) {
  if (text == kDefaultOrderText) return {};
  const std::string refused = "--order " + tools::QuotedText(text) + ": ";
  if (text.empty()) Refuse(refused + "an order is \"default\" or choices such as 12:2,40:1");
  Order order;
  std::size_t at = 0;
  for (;;) {
    const std::size_t comma = text.find(',', at);
    const std::string choice = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
    if (choice.empty()) Refuse(refused + "an empty choice (a comma too many): " + kForm);
    const std::size_t colon = choice.find(':');
    if (colon == std::string::npos) Refuse(refused + tools::QuotedText(choice) + " names no thread: " + kForm);
    const std::string pointText = choice.substr(0, colon);
    const std::string threadText = choice.substr(colon + 1);
    const auto point = tools::CommandLine::ParseNumber(pointText, 1, std::numeric_limits<std::uint64_t>::max());
    if (!point) Refuse(refused + tools::QuotedText(pointText) + " is not a scheduling point's number (1 or more)");
    const auto thread = tools::CommandLine::ParseNumber(threadText, 1, kLargestThread);
    if (!thread) {
      Refuse(refused + tools::QuotedText(threadText) + " is not a thread's number (1 to " +
             std::to_string(kLargestThread) + ")");
    }
    if (!order.empty() && *point == order.back().point) {
      Refuse(refused + "point " + std::to_string(*point) + " is given twice");
    }
    if (!order.empty() && *point < order.back().point) {
      Refuse(refused + "point " + std::to_string(*point) + " comes after point " + std::to_string(order.back().point) +
             ": the points go up");
    }
    order.push_back(Choice{*point, static_cast<int>(*thread)});
    if (comma == std::string::npos) return order;
    at = comma + 1;
  }
}

int DefaultChoice(const std::vector<int>& runnable, int current) {
  return simtime::RunUntilBlockedPolicy().Pick(runnable, current);
}

int OrderReplay::Pick(const std::vector<int>& runnable, int current) {
  ++point_;
  const int fallback = DefaultChoice(runnable, current);
  if (!misfit_.empty() || next_ == order_.size() || order_[next_].point != point_) return fallback;
  const int thread = order_[next_++].thread;
  for (const int candidate : runnable) {
    if (candidate == thread) return thread;
  }
  misfit_ = "at point " + std::to_string(point_) + " thread " + std::to_string(thread) +
            " cannot go on (the threads that can: " + Threads(runnable) + ")";
  return fallback;
}

void OrderReplay::CheckFitted() const {
  std::string misfit = misfit_;
  if (misfit.empty() && next_ < order_.size()) {
    misfit = "the run ended at point " + std::to_string(point_) + ", before the order's point " +
             std::to_string(order_[next_].point);
  }
  if (!misfit.empty()) Refuse("--order " + FormatOrder(order_) + " does not fit this run: " + misfit);
}

}  // namespace orders
