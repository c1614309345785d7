// The run's log: what a run of the simulator did, kept as a recording of its own, whether it
// replays a recording or plays a scenario: every request the simulated driver received and every
// host call with its result, by stream, so that --check can set it against the recording that was
// replayed (and whoever asked for what the run did can read it). In simulated time each event also
// holds the waits and sleeps the plug-in asked for on its thread since the previous event of its
// stream (those after a stream's last event are the recording's waitsAfter), and how its thread
// spent that time (whether another thread woke it), which --check's timing rule for recordings
// without waits needs. Shared by the driver models (any thread) and the host (its thread).
#pragma once

#include <mutex>
#include <thread>
#include <variant>
#include <vector>

#include "tools/recording/recording.h"
#include "tools/simulated_time/run_clock.h"
#include "tools/trace/trace.h"

namespace tools {

// What a run's log keeps: every event (for --check, or whoever looks at the run), or none, for a run
// whose log nobody reads (its cost would grow with the run for nothing). `expected`: about how many
// events the run makes (a replay, its recording's): room for them from the start, so that a day's log
// is not copied as it grows, holding it twice.
struct LogKeeping {
  bool events = true;
  std::size_t expected = 0;
};

class RunLog {
 public:
  // Made on the host's thread: requests of other threads are the worker's. The time of a request is
  // the trace's; in simulated time `clock` tells the waits.
  RunLog(const Trace& trace, simtime::RunClock* clock, LogKeeping keep = {});
  ~RunLog();
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  Stream CallerStream() const { return StreamOf(host_); }
  void Request(const DriverRequest& request) { Add(trace_.NowMs(), CallerStream(), request); }
  // A host call that began at `startMs`, added when it returned.
  void Host(double startMs, const HostAction& action) { Add(startMs, CallerStream(), action); }

  // What the run did, once its threads are done: the log's own, not a copy (a day's replay holds tens
  // of thousands of events).
  struct Logged {
    // Every event, the waits not yet followed by an event of their stream as its waitsAfter.
    const Recording& recording;
    // Per event of `recording`, in simulated time, how its thread spent the time before it; empty in
    // real time.
    const std::vector<simtime::Scheduler::Waits>& waits;
  };
  Logged logged();

 private:
  void Wait(const simtime::WaitCall& call);
  void Add(double ms, Stream stream, std::variant<DriverRequest, HostAction> what);

  const Trace& trace_;
  simtime::RunClock* clock_;
  const std::thread::id host_;
  const bool keep_;
  mutable std::mutex mutex_;
  Recording recording_;
  std::vector<simtime::Scheduler::Waits> waits_;
  std::vector<WaitRequest> pending_[2];  // per stream: asked since its last event
};

}  // namespace tools
