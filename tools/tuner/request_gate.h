// Where every request reaches the driver model. In simulated time it is a scheduling point, and the
// one-at-a-time running already keeps creation's result ahead of the worker's first request in the
// default order. In real time it is the creation gate, which holds the worker's requests back while
// the host is inside creation. It also counts the requests that reach the driver after the host's
// BdaExt_DestroyInstance returned: the host may free the tuner then, so each is a fault of the plug-in.
// It gives each request the moment it reached the driver, read once: the driver model answers by it
// and the run's log and the trace take it with the request.
#pragma once

#include <atomic>

#include "tools/simulated_time/run_clock.h"
#include "tools/trace/creation_gate.h"
#include "tools/trace/trace.h"

namespace tuner {

// The driver, as the steps that reach it touch it (footprint.h).
inline constexpr simtime::Resource kDriver = simtime::footprint::Of(simtime::footprint::Kind::Driver);

class RequestGate {
 public:
  // In real time (no `clock`) a request's time is the trace's.
  RequestGate(simtime::RunClock* clock, const tools::Trace& trace) : clock_(clock), trace_(trace) {}

  // By the host, around creation.
  void Close() {
    if (clock_ == nullptr) creation_.Close();
  }
  void Open() {
    if (clock_ == nullptr) creation_.Open();
  }
  // By every request, before the driver model answers it: the moment the driver sees it.
  simtime::Turn Pass() {
    simtime::Turn turn;
    if (clock_ != nullptr) {
      // The request's step touches the driver: its answer, and the trace's and the log's record of it.
      turn = clock_->Point(kDriver);
    } else {
      creation_.PassIfAllowed();
      turn.ms = trace_.NowMs();
    }
    // Counted once the request has its turn: that is when the driver would see it.
    if (destroyed_.load()) ++lateRequests_;
    return turn;
  }

  // By the host, once BdaExt_DestroyInstance has returned.
  void MarkDestroyed() {
    if (clock_ != nullptr) clock_->Touch(kDriver);
    destroyed_.store(true);
  }
  int lateRequests() const { return lateRequests_.load(); }

 private:
  simtime::RunClock* clock_;
  const tools::Trace& trace_;
  tools::CreationGate creation_;
  std::atomic<bool> destroyed_{false};
  std::atomic<int> lateRequests_{0};
};

}  // namespace tuner
