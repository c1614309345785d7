// The timeline page's style sheet, script and legend, kept as files of their own beside the writer
// (page.css, page.js, legend.html) and built into the library as strings.
#pragma once

namespace tools {

extern const char kTimelineCss[];
extern const char kTimelineScript[];
extern const char kTimelineLegend[];

}  // namespace tools
