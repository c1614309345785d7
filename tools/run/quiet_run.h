// One run of many (--schedules, --schedules all): under a given order, its trace going nowhere, a hang
// or a crash ending the program with a sentence that says which run it was and how to replay it.
#pragma once

#include <string>

#include "tools/run/run.h"

namespace run {

// `label` leads the sentence of a hang or a crash, `replay` ends it (a hang: the plug-in's threads are
// stuck, nothing may wait for them, so the program ends at once).
RunResult RunQuietly(const RunRequest& base, simtime::SchedulePolicy& policy, const std::string& label,
                     const std::string& replay);
// The same into `trace`.
RunResult RunQuietly(const RunRequest& base, simtime::SchedulePolicy& policy, const std::string& label,
                     const std::string& replay, tools::Trace& trace);

}  // namespace run
