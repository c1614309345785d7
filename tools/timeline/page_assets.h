// The timeline page's style sheet, script, legend and the chart's patterns, kept as files of their own
// beside the writer (page.css, page.js, legend.html, chart_defs.svg) and built into the library as strings.
#pragma once

namespace tools {

extern const char kTimelineCss[];
extern const char kTimelineScript[];
extern const char kTimelineLegend[];
extern const char kTimelineDefs[];

}  // namespace tools
