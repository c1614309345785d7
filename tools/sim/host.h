// The simulated host application: loads the plug-in, offers it the tuner, carries out the scenario's
// actions at their times and receives the plug-in's commands.
#pragma once

#include "platform_access.h"
#include "scenario.h"
#include "tools/common/trace.h"

namespace sim {

// Runs the scenario against the plug-in and writes the trace with its summary. Returns false when
// the plug-in left references on the tuner's objects (the trace says so).
bool RunScenario(const Scenario& scenario, const PluginExports& plugin, tools::Trace& trace);

}  // namespace sim
