/*
 * Keeps a timeline observing the trace from construction until the page is written or, failing
 * that, destroyed; with an empty path it neither observes nor writes, and `Write` succeeds.
 */
#include "tuner_page.h"

#include "recording_file.h"

namespace probe {

TunerPage::TunerPage(tools::Trace& trace, std::string path, const std::string& title)
    : trace_(trace), path_(std::move(path)) {
  timeline_.SetTitle(title);
  if (!path_.empty()) trace_.Observe(&timeline_);
}

TunerPage::~TunerPage() {
  if (!path_.empty()) trace_.Observe(nullptr);
}

bool TunerPage::Write(std::string& error) {
  if (path_.empty()) return true;
  // Observing ends before the page is rendered, so later trace events do not reach the timeline.
  trace_.Observe(nullptr);
  return WriteOutputFile(path_, timeline_.Html(), "the timeline", error);
}

}  // namespace probe
