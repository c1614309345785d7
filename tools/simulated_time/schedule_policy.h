// The one decision of the scheduler: which runnable thread goes on at a scheduling point. A run is a
// function of its input and of this policy, which is the one thing to replace to try other orders.
#pragma once

#include <vector>

#include "tools/simulated_time/footprint.h"

namespace simtime {

class SchedulePolicy {
 public:
  virtual ~SchedulePolicy() = default;
  // `runnable`: the threads that may go on, by identifier in the order they joined (never empty).
  // `current`: the thread at the scheduling point if it may go on itself, else 0 (it blocked or
  // ended). Returns one of `runnable`. Called with the scheduler's lock held, by the thread that
  // holds the turn: a policy keeps its state without a lock of its own.
  virtual int Pick(const std::vector<int>& runnable, int current) = 0;
  // The step in progress (of the thread that holds the turn) touches `resource` (footprint.h). Only a
  // policy that tells dependent steps apart needs it; the others pay a call that does nothing.
  virtual void Touch(Resource /*resource*/) {}
};

// The default order: a thread runs until it blocks; then the first runnable thread to have joined
// goes on (the host before the plug-in's threads, which run in the order they were started).
class RunUntilBlockedPolicy final : public SchedulePolicy {
 public:
  int Pick(const std::vector<int>& runnable, int current) override { return current != 0 ? current : runnable.front(); }
};

}  // namespace simtime
