// What a run did, kept as a recording of its own: every request the simulated driver received and
// every host call with its result, by stream, so that --check can set it against the recording
// that was replayed. In simulated time each event also holds the waits and sleeps the plug-in asked
// for on its thread since the previous event of its stream (those after a stream's last event are
// the recording's waitsAfter), and how its thread spent that time (the waits that ran out, whether
// another thread woke it), which --check's timing rule for recordings without waits needs. Shared
// by the driver models (any thread) and the host (its thread).
#pragma once

#include <mutex>
#include <thread>

#include "tools/recording/recording.h"
#include "tools/simulated_time/run_clock.h"
#include "tools/trace/trace.h"

namespace sim {

// What a run's log keeps: every event (for --check, or whoever looks at the run), or none, for a run
// whose log nobody reads (its cost would grow with the run for nothing). `expected`: about how many
// events the run makes (a replay, its recording's): room for them from the start, so that a day's log
// is not copied as it grows, holding it twice.
struct LogKeeping {
  bool events = true;
  std::size_t expected = 0;
};

class ReplayLog {
 public:
  // Made on the host's thread: requests of other threads are the worker's.
  ReplayLog(const tools::Trace& trace, simtime::RunClock* clock, LogKeeping keep = {})
      : trace_(trace), clock_(clock), host_(std::this_thread::get_id()), keep_(keep.events) {
    recording_.events.reserve(keep.events ? keep.expected : 0);
    if (clock_ != nullptr) clock_->ObserveWaits([this](const simtime::WaitCall& call) { Wait(call); });
  }
  ~ReplayLog() {
    if (clock_ != nullptr) clock_->ObserveWaits(nullptr);
  }
  ReplayLog(const ReplayLog&) = delete;
  ReplayLog& operator=(const ReplayLog&) = delete;

  tools::Stream CallerStream() const { return tools::StreamOf(host_); }
  void Request(const tools::DriverRequest& request) { Add(trace_.NowMs(), CallerStream(), request); }
  // A host call that began at `startMs`, added when it returned.
  void Host(double startMs, const tools::HostAction& action) { Add(startMs, CallerStream(), action); }

  // What the run did, once its threads are done, the waits not yet followed by an event of their
  // stream as its waitsAfter: the log's own, not a copy (a day's replay holds tens of thousands of
  // events).
  const tools::Recording& recording() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (tools::Stream stream : {tools::Stream::Host, tools::Stream::Worker}) {
      recording_.WaitsAfter(stream) = pending_[static_cast<int>(stream)];
    }
    return recording_;
  }
  // Per event of recording(), in simulated time; empty in real time.
  const std::vector<simtime::Scheduler::Waits>& waits() {
    std::lock_guard<std::mutex> lock(mutex_);
    return waits_;
  }

 private:
  void Wait(const simtime::WaitCall& call) {
    tools::WaitRequest wait;
    wait.call = call.sleep ? tools::WaitRequest::Call::Sleep : tools::WaitRequest::Call::WaitForSingleObject;
    wait.timeoutMs = call.timeoutMs;
    if (!call.sleep) {
      wait.object = call.object == simtime::WaitCall::Object::Event    ? tools::WaitRequest::Object::Event
                    : call.object == simtime::WaitCall::Object::Thread ? tools::WaitRequest::Object::Thread
                                                                       : tools::WaitRequest::Object::Other;
      wait.number = wait.object == tools::WaitRequest::Object::Other ? 0 : call.number;
      wait.ended = tools::WaitEndedOf(call.result);
    }
    const tools::Stream stream = CallerStream();
    std::lock_guard<std::mutex> lock(mutex_);
    pending_[static_cast<int>(stream)].push_back(wait);
  }

  void Add(double ms, tools::Stream stream, std::variant<tools::DriverRequest, tools::HostAction> what) {
    const simtime::Scheduler::Waits waits = clock_ != nullptr ? clock_->TakeWaits() : simtime::Scheduler::Waits{};
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<tools::WaitRequest> asked;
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

  const tools::Trace& trace_;
  simtime::RunClock* clock_;
  const std::thread::id host_;
  const bool keep_;
  mutable std::mutex mutex_;
  tools::Recording recording_;
  std::vector<simtime::Scheduler::Waits> waits_;
  std::vector<tools::WaitRequest> pending_[2];  // per stream: asked since its last event
};

}  // namespace sim
