// Where every request reaches the driver model. In simulated time it is a scheduling point, and the
// one-at-a-time running already keeps creation's result ahead of the worker's first request in the
// default order. In real time it is the creation gate, which holds the worker's requests back while
// the host is inside creation. It also counts the requests that reach the driver after the host's
// BdaExt_DestroyInstance returned: the host may free the tuner then, so each is a fault of the plug-in.
#pragma once

#include <atomic>

#include "tools/simulated_time/run_clock.h"
#include "tools/trace/creation_gate.h"

namespace tuner {

class RequestGate {
 public:
  explicit RequestGate(simtime::RunClock* clock) : clock_(clock) {}

  // By the host, around creation.
  void Close() {
    if (clock_ == nullptr) creation_.Close();
  }
  void Open() {
    if (clock_ == nullptr) creation_.Open();
  }
  // By every request, before the driver model answers it.
  void Pass() {
    if (clock_ != nullptr) {
      clock_->Point();
      // The request's step: the driver's answer, and the trace's and the log's record of it.
      clock_->Touch(simtime::footprint::Of(simtime::footprint::Kind::Driver));
    } else {
      creation_.PassIfAllowed();
    }
    // Counted once the request has its turn: that is when the driver would see it.
    if (destroyed_.load()) ++lateRequests_;
  }

  // By the host, once BdaExt_DestroyInstance has returned.
  void MarkDestroyed() {
    if (clock_ != nullptr) clock_->Touch(simtime::footprint::Of(simtime::footprint::Kind::Driver));
    destroyed_.store(true);
  }
  int lateRequests() const { return lateRequests_.load(); }

 private:
  simtime::RunClock* clock_;
  tools::CreationGate creation_;
  std::atomic<bool> destroyed_{false};
  std::atomic<int> lateRequests_{0};
};

}  // namespace tuner
