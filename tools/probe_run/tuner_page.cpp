/*
 * Registers the timeline member as the trace's observer and removes it in Write or the destructor,
 * before the member dies; with an empty path nothing is observed or written.
 */
#include "tools/probe_run/tuner_page.h"

#include "tools/files/files.h"

namespace probe_run {

TunerPage::TunerPage(tools::Trace& trace, std::string path, const std::string& title)
    : trace_(trace), path_(std::move(path)) {
  timeline_.SetTitle(title);
  if (!path_.empty()) trace_.Observe(&timeline_);
}

TunerPage::~TunerPage() {
  if (!path_.empty()) trace_.Observe(nullptr);
}

void TunerPage::Write() {
  if (path_.empty()) return;
  trace_.Observe(nullptr);
  tools::WriteOutputFile(path_, timeline_.Html(), kPageFile);
}

}  // namespace probe_run
