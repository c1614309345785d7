// The simulated host application: loads the plug-in, offers it the tuner, carries out the scenario's
// actions at their times and receives the plug-in's commands.
#pragma once

#include "platform_access.h"
#include "replay_log.h"
#include "scenario.h"
#include "tools/trace/trace.h"

namespace sim {

// Runs the scenario (or plays its recording back) against the plug-in and writes the trace with
// its summary; `log` receives the run's requests and host calls. Returns false when the plug-in left
// references on the tuner's objects or released one it did not hold (the trace says so).
bool RunScenario(const Scenario& scenario, const PluginExports& plugin, tools::Trace& trace, ReplayLog& log);

}  // namespace sim
