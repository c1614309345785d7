// The simulated host application: offers the plug-in the tuner, carries out the scenario's
// actions at their times (and those planned inside OnCommand when their command comes) and receives
// the plug-in's commands.
#pragma once

#include <optional>
#include <string>

#include "tools/plugin_loader/plugin_exports.h"
#include "tools/recording/run_log.h"
#include "tools/scenario/scenario.h"
#include "tools/simulated_time/simulation.h"
#include "tools/trace/trace.h"

namespace run {

// How long the plug-in's threads may go on after the host's last action before the run counts as
// one that does not end.
inline constexpr double kLongestEndMs = 60000;

// Runs the scenario (or plays its recording back) against the plug-in and writes the trace with
// its summary; `log` receives the run's requests and host calls. In simulated time when a started
// `simulation` is given, else in real time. Returns the plug-in's fault, if it left references on the
// tuner's objects, released one it did not hold, or made a request of the driver after its
// destruction returned, in one sentence that the trace says too.
std::optional<std::string> RunScenario(const scenario::Scenario& scenario, const plugin_loader::PluginExports& plugin,
                                       tools::Trace& trace, tools::RunLog& log, simtime::Simulation* simulation);

}  // namespace run
