// One run of a scenario or recording, as the command line asks for it: in real time, or in simulated
// time under a given order of the threads; with --check, compared with the recording.
#pragma once

#include <optional>
#include <string>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/recording/recording.h"
#include "tools/scenario/scenario.h"
#include "tools/simulated_time/schedule_policy.h"
#include "tools/simulated_time/scheduler.h"
#include "tools/trace/trace.h"

namespace run {

struct RunRequest {
  const scenario::Scenario* scenario = nullptr;
  const plugin_loader::PluginExports* plugin = nullptr;
  std::string path;    // for the check's line
  bool check = false;  // compare with the scenario's recording
  // Simulated time under this order; none: real time.
  simtime::SchedulePolicy* policy = nullptr;
  // Receives a hang's sentence and must not return.
  simtime::Scheduler::HangHandler onHang;
  // Receives what the run did, its requests and host calls by stream, for whoever checks it (the
  // simulation fuzzer's invariants); null: nobody.
  tools::Recording* done = nullptr;
};

// A run that did not do what was asked has its failure, with the tools' code
// (tools/command_line/exit_codes.h): kExitFaulty for references left or over-released, or a request
// after destruction; kExitDiffers for --check's difference; kExitBadInput for a run that could not
// start; and its sentence ("the replay differs at ...").
struct RunResult {
  std::optional<tools::ToolError> failure;
  double differenceMs = 0;  // a difference's place on the replay's clock
  int code() const { return failure ? failure->code() : tools::kExitSuccess; }
  std::string sentence() const { return failure ? failure->what() : ""; }
};

RunResult RunOnce(const RunRequest& request, tools::Trace& trace);

}  // namespace run
