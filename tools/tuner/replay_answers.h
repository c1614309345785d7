// The recorded driver's answers, as the replay serves them: detection's from the recording's device
// section, every later request from the next recorded answer of its kind in the caller's stream.
// After the recorded remote polls run out the receiver reports no key; a request the recording has
// no answer for gets what a driver that does not know it answers.
#pragma once

#include <platform/platform.h>

#include <deque>
#include <map>
#include <mutex>

#include "tools/recording/recording.h"

namespace tuner {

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

 private:
  // What finds a request's answers: its stream and kind, and the pin, set and property it names (a
  // pin request) or the set and ioControl (a DeviceControl).
  struct Key {
    int stream;
    int kind;
    int pin;
    GUID set;
    DWORD id;
    ULONG ioControl;
    bool operator<(const Key& other) const;
  };
  static Key KeyOf(tools::Stream stream, const tools::DriverRequest& request);
  struct Queue {
    std::deque<std::pair<const tools::DriverRequest*, int>> answers;  // each with the times it is given
    const tools::DriverRequest* idle = nullptr;                       // the last idle poll answer recorded
  };

  const tools::RecordedDevice& device_;
  std::mutex mutex_;
  std::map<Key, Queue> queues_;
};

}  // namespace tuner
