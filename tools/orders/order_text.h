// An order as a person passes it back (--order): the choices of a run that differ from the default
// order's, each the scheduling point's number (from 1, every point of the run counted) and the thread
// chosen there, "12:2,40:1"; the default order itself is "default". A policy replays it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/simulated_time/schedule_policy.h"

namespace orders {

struct Choice {
  std::uint64_t point = 0;  // from 1
  int thread = 0;           // from 1, as the scheduler numbers them, in the order started
  friend bool operator==(const Choice& a, const Choice& b) { return a.point == b.point && a.thread == b.thread; }
};
// By point, each point once.
using Order = std::vector<Choice>;

inline constexpr const char* kDefaultOrderText = "default";

std::string FormatOrder(const Order& order);
// Throws ToolError (kExitBadInput) with a sentence that names the order and what is wrong with it.
Order ParseOrder(const std::string& text);

// The default order's choice, which an order's text leaves out.
int DefaultChoice(const std::vector<int>& runnable, int current);

// Replays an order: at each point it names, its thread; at every other, the default order's choice.
class OrderReplay final : public simtime::SchedulePolicy {
 public:
  explicit OrderReplay(Order order) : order_(std::move(order)) {}

  // The caller holds the turn (SchedulePolicy::Pick): the policy keeps its place without a lock. Where
  // the order names a thread that cannot go on, the run goes on in the default order, and CheckFitted
  // says so once the run has ended.
  int Pick(const std::vector<int>& runnable, int current) override;
  // After the run: throws ToolError (kExitBadInput) if the order did not fit it (a thread named where
  // it could not go on, or a point the run did not reach), so that a run that did not replay the order
  // is never taken for its replay.
  void CheckFitted() const;

 private:
  Order order_;
  std::size_t next_ = 0;
  std::uint64_t point_ = 0;
  std::string misfit_;
};

}  // namespace orders
