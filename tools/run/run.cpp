// One run: the simulation (unless in real time), the scenario played against the plug-in, and the
// check against the recording.
#include "run.h"

#include <memory>

#include "host.h"
#include "simulation.h"
#include "tools/check/replay_check.h"

namespace sim {

namespace {

// Gives the trace back its own clock when the run ends, before the simulation whose clock it reads
// is gone: the trace may outlive the run.
class ClockLent {
 public:
  explicit ClockLent(tools::Trace& trace) : trace_(trace) {}
  ClockLent(const ClockLent&) = delete;
  ClockLent& operator=(const ClockLent&) = delete;
  ~ClockLent() { trace_.SetClock(nullptr); }

 private:
  tools::Trace& trace_;
};

}  // namespace

RunResult RunOnce(const RunRequest& request, tools::Trace& trace) {
  std::unique_ptr<Simulation> simulation;
  const ClockLent lent(trace);
  if (request.policy != nullptr) {
    simulation = std::make_unique<Simulation>(*request.policy, request.onHang);
    std::string reason;
    if (!simulation->Start(reason)) return {kExitBadInput, reason};
    trace.SetClock([&simulation] { return simulation->NowMs(); });
  }
  RunResult result;
  // Only --check and whoever asked for what the run did read the log.
  LogKeeping keep;
  keep.events = request.check || request.done != nullptr;
  if (request.scenario->recording) keep.expected = request.scenario->recording->events.size();
  ReplayLog log(trace, simulation.get(), keep);
  const bool referencesBack =
      RunScenario(*request.scenario, *request.plugin, trace, log, simulation.get(), &result.failure);
  if (request.done != nullptr) *request.done = log.recording();
  if (!referencesBack) {
    result.code = kExitLeak;
    return result;
  }
  if (!request.check) return result;
  const CheckResult check =
      CompareWithRecording(*request.scenario->recording, log.recording(), simulation != nullptr, log.waits());
  if (check.difference) return {kExitDiffers, "the replay differs " + *check.difference, check.differenceMs};
  trace.Line("check: " + request.path + ": the plug-in did as recorded (" + std::to_string(check.compared) +
                 " events compared)",
             {{"event", "check"}, {"agrees", true}, {"compared", check.compared}});
  return result;
}

}  // namespace sim
