// A tuner's timeline page (--timeline): the trace watched from the tuner's heading to its verdict,
// then written as one page beside its recording, named as the recording is.
#pragma once

#include <string>

#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace probe_run {

// The page, as the sentences about its file name it.
inline constexpr const char* kPageFile = "the timeline";

class TunerPage {
 public:
  // Watches `trace` when `path` (UTF-8) is not empty.
  TunerPage(tools::Trace& trace, std::string path, const std::string& title);
  ~TunerPage();
  TunerPage(const TunerPage&) = delete;
  TunerPage& operator=(const TunerPage&) = delete;

  // Stops watching and writes the page, if one was asked for; a tools::ToolError when the file cannot
  // be written.
  void Write();

 private:
  tools::Trace& trace_;
  const std::string path_;
  tools::Timeline timeline_;
};

}  // namespace probe_run
