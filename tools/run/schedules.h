// Many orders of the same run: --schedules N runs the scenario under N seeded random orders of its
// threads and stops at the first run that fails, naming its seed; --seed S alone replays that run.
#pragma once

#include <cstdint>

#include "tools/run/run.h"

namespace run {

// How many scheduling points the run has in the default order: the length that spreads a seeded
// order's change points. The run's trace goes nowhere; a failure of the default order is the run's
// own: a tools::ToolError with its code.
std::uint64_t DefaultOrderPoints(const RunRequest& request);

// Runs `runs` orders, seeds `firstSeed` onwards, each trace going nowhere. The first failing run is a
// tools::ToolError with its code, naming its seed and what failed; else prints one line with the
// runs, the distinct orders seen and the seeds (in `format`) and returns 0.
int RunSchedules(const RunRequest& request, std::uint64_t firstSeed, std::uint64_t runs, tools::Trace::Format format);

}  // namespace run
