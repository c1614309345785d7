// The run's log: what a run of the simulator did, kept as a recording of its own, whether it
// replays a recording or plays a scenario: every request the simulated driver received and every
// host call with its result, by stream, so that --check can set it against the recording that was
// replayed (and whoever asked for what the run did can read it). In simulated time each event also
// holds the waits and sleeps the plug-in asked for on its thread since the previous event of its
// stream (those after a stream's last event are the recording's waitsAfter), and how its thread
// spent that time (whether another thread woke it), which --check's timing rule for recordings
// without waits needs. It is the run's one observer of what happened: each request and each host
// call's return comes in once, with its moment, and goes into the trace as it goes into the log.
// Shared by the driver models (any thread) and the host (its thread).
#pragma once

#include <mutex>
#include <optional>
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

// Where the host's calls go as each returns, each in one call (tools/host_calls makes them): when
// the call began (none: now, as for a command the host receives), the event of its return for the
// trace (none for a trace that writes nothing), and the action on record. The simulator's run's log
// is one; tools/host_calls puts a trace and the probe's capture together as another.
class HostActionSink {
 public:
  virtual ~HostActionSink() = default;
  virtual void Returned(std::optional<double> calledMs, std::optional<Event> said, const HostAction& action) = 0;
};

// The one observer of a run's requests and host calls: each comes in once, with the moment it
// happened (read once where it happened), and goes into the trace, then into the log.
class RunLog final : public HostActionSink {
 public:
  // Made on the host's thread: requests of other threads are the worker's. In real time (no `clock`)
  // a host call's time is the trace's; in simulated time `clock` tells the time and the waits.
  RunLog(Trace& trace, simtime::RunClock* clock, LogKeeping keep = {});
  ~RunLog() override;
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;

  Stream CallerStream() const { return StreamOf(host_); }
  // A request the driver answered at `turn`, the moment the request gate gave it.
  void Request(const DriverRequest& request, const simtime::Turn& turn);
  // A host call, added when it returned: its time is when it began.
  void Returned(std::optional<double> calledMs, std::optional<Event> said, const HostAction& action) override;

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
  void Add(double ms, const simtime::Scheduler::Waits& waits, std::variant<DriverRequest, HostAction> what);

  Trace& trace_;
  simtime::RunClock* clock_;
  const std::thread::id host_;
  const bool keep_;
  mutable std::mutex mutex_;
  Recording recording_;
  std::vector<simtime::Scheduler::Waits> waits_;
  std::vector<WaitRequest> pending_[2];  // per stream: asked since its last event
};

}  // namespace tools
