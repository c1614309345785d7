// One tuner probed as the host would use it: the plug-in's instance created over the recording
// wrapper of the tuner filter, asked for its record, given the DiSEqC command and the time to listen
// to the remote that the user asked for, and destroyed through the export; then what the plug-in
// did, in a summary and one sentence.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/probe_hooks/probed_plugin.h"
#include "tools/probe_verdict/tuner_result.h"
#include "tools/trace/trace.h"

namespace probe_run {

// A DiSEqC command as the host's record carries it.
struct DiSEqCRequest {
  std::vector<std::uint8_t> bytes;  // 1 to 12
  std::int32_t count = 1;
  std::int32_t pauseMs = 0;
  std::string note;  // by name: what the composer notes beside the bytes' words
};

struct HostActions {
  std::optional<DiSEqCRequest> diseqc;
  std::chrono::milliseconds remote{0};  // how long to take the remote's commands, after the DiSEqC
  HANDLE interrupt = nullptr;           // an event that ends the listening early (Ctrl+C), or null
};

// Probes `filter` (which the caller holds a reference on) and writes the trace, the summary and the
// verdict line. `label` names the tuner in the verdict ("tuner 0 \"...\"").
probe_verdict::TunerResult ProbeTuner(const probe_hooks::ProbedPlugin& plugin, IBaseFilter* filter,
                                      const HostActions& actions, const std::string& label, tools::Trace& trace);

}  // namespace probe_run
