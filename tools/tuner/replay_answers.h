// The recorded driver's answers, as the replay serves them: detection's from the recording's device
// section, every later request from the next recorded answer of its kind in the caller's stream.
// After the recorded remote polls run out the receiver reports no key; a request the recording has
// no answer for gets what a driver that does not know it answers.
#pragma once

#include <platform/platform.h>

#include <deque>
#include <map>
#include <mutex>
#include <tuple>

#include "tools/recording/recording.h"

namespace sim {

class ReplayAnswers {
 public:
  // The answers are the recording's own, not copies: it outlives the answers.
  explicit ReplayAnswers(const tools::Recording& recording);

  struct Answer {
    tools::DriverRequest recorded;  // the answer's bytes, length and result
    bool known = true;              // false: the recording holds none; `recorded` is the unknowing driver's
  };
  // The answer to `asked` (its kind, pin, set and property, or its ioControl and set) in `stream`.
  Answer Next(tools::Stream stream, const tools::DriverRequest& asked);

  const tools::RecordedDevice& device() const { return device_; }

 private:
  using Key = std::tuple<int, int, int, std::string, DWORD, ULONG>;  // stream, kind, pin, set, id, ioControl
  static Key KeyOf(tools::Stream stream, const tools::DriverRequest& request);
  struct Queue {
    std::deque<std::pair<const tools::DriverRequest*, int>> answers;  // each with the times it is given
    const tools::DriverRequest* idle = nullptr;                       // the last idle poll answer recorded
  };

  tools::RecordedDevice device_;
  std::mutex mutex_;
  std::map<Key, Queue> queues_;
};

}  // namespace sim
