// A tuner's timeline page (--timeline): the trace watched from the tuner's heading to its verdict,
// then written as one page beside its recording, named as the recording is.
#pragma once

#include <string>

#include "tools/timeline/timeline.h"
#include "tools/trace/trace.h"

namespace probe {

class TunerPage {
 public:
  // Watches `trace` when `path` (UTF-8) is not empty.
  TunerPage(tools::Trace& trace, std::string path, const std::string& title);
  ~TunerPage();
  TunerPage(const TunerPage&) = delete;
  TunerPage& operator=(const TunerPage&) = delete;

  // Stops watching and writes the page: true when it was written or none was asked for; false, with
  // a sentence in `error`, when the file cannot be written.
  bool Write(std::string& error);

 private:
  tools::Trace& trace_;
  const std::string path_;
  tools::Timeline timeline_;
};

}  // namespace probe
