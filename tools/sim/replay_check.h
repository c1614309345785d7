// --check: sets what the plug-in did in the replay against what the recording says it did, per
// stream and in order: each request's kind, pin, set, property and the bytes and layout it sent,
// and each host result. Times are not compared, nor how many idle polls there were.
#pragma once

#include <optional>
#include <string>

#include "tools/recording/recording.h"

namespace sim {

struct CheckResult {
  std::optional<std::string> difference;  // the first one, as a sentence; none when they agree
  // Where it happened on the replay's clock: the replayed event's time, or the last one before it when
  // the replay lacks the recorded event.
  double differenceMs = 0;
  std::size_t compared = 0;  // events compared in both streams
};

CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed);

}  // namespace sim
