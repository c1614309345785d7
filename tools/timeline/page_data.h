// The chart's data as the page's script reads it: one JSON object in the page, with the elements
// (kind, trace line, time and length in ms, label, note, marks; a run's period and count), the
// instance's life and the bus's timing, so that the script draws what the trace's events say and
// computes none of it from text but a run's lines, each its first's with its own time.
#pragma once

#include <nlohmann/json.hpp>

#include "tools/timeline/page_elements.h"

namespace tools {

nlohmann::json PageData(const PageContent& page);

}  // namespace tools
