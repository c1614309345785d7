// One run: the simulation (unless in real time) with its functions in the plug-in's place, the
// scenario played against the plug-in, and the check against the recording.
#include "tools/run/run.h"

#include <functional>
#include <memory>

#include "tools/check/replay_check.h"
#include "tools/command_line/tool_error.h"
#include "tools/plugin_loader/kernel_patch.h"
#include "tools/run/simulated_host.h"
#include "tools/simulated_time/simulation.h"

namespace run {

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
  std::unique_ptr<simtime::Simulation> simulation;
  // Declared after the simulation, so that the plug-in's own functions come back before the
  // simulated kernel they lead to goes.
  std::unique_ptr<plugin_loader::KernelPatch> patch;
  const ClockLent lent(trace);
  if (request.policy != nullptr) {
    platform::KernelFunctions own{};
    try {
      patch = plugin_loader::PatchKernel(*request.plugin, simtime::Simulation::Functions(), own);
    } catch (const tools::ToolError& error) {
      return {error};
    }
    simulation = std::make_unique<simtime::Simulation>(*request.policy, request.onHang, own);
    // The trace reads the simulation's clock itself.
    trace.SetClock(std::bind(&simtime::Simulation::NowMs, simulation.get()));
  }
  RunResult result;
  // Only --check and whoever asked for what the run did read the log.
  tools::LogKeeping keep;
  keep.events = request.check || request.done != nullptr;
  if (request.scenario->recording) keep.expected = request.scenario->recording->events.size();
  tools::RunLog log(trace, simulation.get(), keep);
  const std::optional<std::string> fault =
      RunScenario(*request.scenario, *request.plugin, trace, log, simulation.get());
  const tools::RunLog::Logged logged = log.logged();
  if (request.done != nullptr) *request.done = logged.recording;
  if (fault) {
    result.failure = tools::ToolError(tools::kExitFaulty, *fault);
    return result;
  }
  if (!request.check) return result;
  const check::CheckResult check =
      check::CompareWithRecording(*request.scenario->recording, logged.recording, simulation != nullptr, logged.waits);
  if (check.difference) {
    return {tools::ToolError(tools::kExitDiffers, "the replay differs " + *check.difference), check.differenceMs};
  }
  trace.Line("check: " + request.path + ": the plug-in did as recorded (" + std::to_string(check.compared) +
                 " events compared)",
             {{"event", "check"}, {"agrees", true}, {"compared", check.compared}});
  return result;
}

}  // namespace run
