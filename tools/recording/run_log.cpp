// The run's log: each event as it comes, with the waits its thread asked for before it.
#include "tools/recording/run_log.h"

#include "tools/simulated_time/footprint.h"

namespace tools {

RunLog::RunLog(Trace& trace, simtime::RunClock* clock, LogKeeping keep)
    : trace_(trace), clock_(clock), host_(std::this_thread::get_id()), keep_(keep.events) {
  recording_.events.reserve(keep.events ? keep.expected : 0);
  if (clock_ != nullptr) clock_->ObserveWaits([this](const simtime::WaitCall& call) { Wait(call); });
}

RunLog::~RunLog() {
  if (clock_ != nullptr) clock_->ObserveWaits(nullptr);
}

RunLog::Logged RunLog::logged() {
  std::lock_guard<std::mutex> lock(mutex_);
  for (Stream stream : {Stream::Host, Stream::Worker}) {
    recording_.WaitsAfter(stream) = pending_[static_cast<int>(stream)];
  }
  return {recording_, waits_};
}

void RunLog::Wait(const simtime::WaitCall& call) {
  WaitRequest wait;
  wait.call = call.sleep ? WaitRequest::Call::Sleep : WaitRequest::Call::WaitForSingleObject;
  wait.timeoutMs = call.timeoutMs;
  if (!call.sleep) {
    wait.object = call.object == simtime::WaitCall::Object::Event    ? WaitRequest::Object::Event
                  : call.object == simtime::WaitCall::Object::Thread ? WaitRequest::Object::Thread
                                                                     : WaitRequest::Object::Other;
    wait.number = wait.object == WaitRequest::Object::Other ? 0 : call.number;
    wait.ended = WaitEndedOf(call.result);
  }
  const Stream stream = CallerStream();
  // A log nobody reads orders nothing.
  if (keep_)
    clock_->Touch(simtime::footprint::Of(simtime::footprint::Kind::LogStream, static_cast<std::uint64_t>(stream)));
  std::lock_guard<std::mutex> lock(mutex_);
  pending_[static_cast<int>(stream)].push_back(wait);
}

void RunLog::Request(const DriverRequest& request, const simtime::Turn& turn) {
  trace_.Request(request, turn.ms);
  Add(turn.ms, turn.waits, request);
}

void RunLog::Returned(std::optional<double> calledMs, std::optional<Event> said, const HostAction& action) {
  const simtime::Turn now = clock_ != nullptr ? clock_->Now() : simtime::Turn{trace_.NowMs(), {}};
  // The return's line at its own time, the action on record from when the call began.
  if (said) trace_.Emit(now.ms, std::move(*said));
  Add(calledMs.value_or(now.ms), now.waits, action);
}

void RunLog::Add(double ms, const simtime::Scheduler::Waits& waits, std::variant<DriverRequest, HostAction> what) {
  const Stream stream = CallerStream();
  if (keep_ && clock_ != nullptr) {
    clock_->Touch(simtime::footprint::Of(simtime::footprint::Kind::Log));
    clock_->Touch(simtime::footprint::Of(simtime::footprint::Kind::LogStream, static_cast<std::uint64_t>(stream)));
  }
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<WaitRequest> asked;
  asked.swap(pending_[static_cast<int>(stream)]);
  if (!keep_) return;
  const std::size_t at = recording_.Add({ms, stream, 1, std::move(what), std::nullopt, std::move(asked)});
  if (clock_ == nullptr) return;
  if (at == waits_.size()) {
    waits_.push_back(waits);
  } else {
    // Folded into the stream's last event, an idle poll like it.
    waits_[at].woken = waits_[at].woken || waits.woken;
  }
}

}  // namespace tools
