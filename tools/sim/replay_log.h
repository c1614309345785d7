// What a run did, kept as a recording of its own: every request the simulated driver received and
// every host call with its result, by stream, so that --check can set it against the recording
// that was replayed. Shared by the driver models (any thread) and the host (its thread).
#pragma once

#include <mutex>
#include <thread>

#include "tools/recording/recording.h"
#include "tools/trace/trace.h"

namespace sim {

class ReplayLog {
 public:
  // Made on the host's thread: requests of other threads are the worker's.
  explicit ReplayLog(const tools::Trace& trace) : trace_(trace), host_(std::this_thread::get_id()) {}

  tools::Stream CallerStream() const { return tools::StreamOf(host_); }
  void Request(const tools::DriverRequest& request) { Add(trace_.NowMs(), CallerStream(), request); }
  // A host call that began at `startMs`, added when it returned.
  void Host(double startMs, const tools::HostAction& action) { Add(startMs, CallerStream(), action); }

  tools::Recording recording() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return recording_;
  }

 private:
  void Add(double ms, tools::Stream stream, std::variant<tools::DriverRequest, tools::HostAction> what) {
    std::lock_guard<std::mutex> lock(mutex_);
    recording_.Add({ms, stream, 1, std::move(what)});
  }

  const tools::Trace& trace_;
  const std::thread::id host_;
  mutable std::mutex mutex_;
  tools::Recording recording_;
};

}  // namespace sim
