// Keeping the trace's lines for the page, as the trace makes them, runs as runs.
#include "tools/timeline/timeline.h"

namespace tools {

void Timeline::Traced(const TracedEvent& traced) { entries_.Add(traced); }

void Timeline::Remark(const std::string& line, const nlohmann::json& fields) { remarks_.push_back({line, fields}); }

}  // namespace tools
