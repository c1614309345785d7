// The timeline page of one run: an observer of the trace that keeps each line as it is made (a run of
// lines alike but for their times as one run), and writes the run as one self-contained HTML page:
// the host's calls, the DiSEqC transmissions on the bus and the remote's polls, keys and commands on
// one time axis, each drawn element carrying its trace line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/timeline/entry_runs.h"
#include "tools/trace/trace.h"

namespace tools {

// One of the tool's own lines (a heading, the summary, a verdict), with what it says as fields.
struct TimelineRemark {
  std::string line;
  nlohmann::json fields;
};

// The first difference --check found: where on the run's time axis, and its sentence.
struct TimelineDifference {
  double ms = 0;
  std::string sentence;
};

class Timeline : public TraceObserver {
 public:
  void Traced(const TracedEvent& traced) override;
  void Remark(const std::string& line, const nlohmann::json& fields) override;

  void SetTitle(const std::string& title) { title_ = title; }
  void SetDifference(TimelineDifference difference) { difference_ = std::move(difference); }
  // The run did not come to its end (it hangs): the page shows what happened up to then, and says so.
  void SetIncomplete(std::string sentence) { incomplete_ = std::move(sentence); }

  // The whole page.
  std::string Html() const;

 private:
  std::string title_;
  EntryRuns entries_;
  std::vector<TimelineRemark> remarks_;
  std::optional<TimelineDifference> difference_;
  std::optional<std::string> incomplete_;
};

}  // namespace tools
