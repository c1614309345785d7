// --check: sets what the plug-in did in the replay against what the recording says it did, per
// stream and in order: each request's kind, pin, set, property and the bytes and layout it sent,
// each host result, and, in simulated time, the time the plug-in took to each of its events.
//
// The timing rule. A recording's times carry the machine's jitter: a wait comes back late, by a
// timer tick or more, never early; the replay's are exact. For each event the plug-in makes (a
// driver request or an OnCommand) whose thread, since the previous event of its stream, only waited
// for time (n waits that ran to their time-out, a thread's start counting as one), with S the
// replay's interval from that previous event and R the recording's:
//     S - 1 ms  <=  R  <=  1.5 S + n x 15.6 ms + 1 ms
// that is, every wait back no earlier than asked and no later than a tick plus half of it (the
// millisecond covers the recording's rounding and the machine's own time between calls). An
// interval in which another thread woke the plug-in's (the host's SetEvent in destruction) is the
// other's timing, not the plug-in's, and is not timed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/clock/scheduler.h"
#include "tools/recording/recording.h"

namespace sim {

struct CheckResult {
  std::optional<std::string> difference;  // the first one, as a sentence; none when they agree
  // Where it happened on the replay's clock: the replayed event's time, or the last one before it when
  // the replay lacks the recorded event.
  double differenceMs = 0;
  std::size_t compared = 0;  // events compared in both streams
};

inline constexpr double kTimerTickMs = 15.6;
// How much of a wait's own length it may come back late by, beyond the tick.
inline constexpr double kLateShare = 0.5;
inline constexpr double kTimingSlackMs = 1;

// `waits`: per event of `replayed`, how its thread spent the time before it (simulated time); empty
// compares no times (real time).
CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed,
                                 const std::vector<simtime::Scheduler::Waits>& waits);

}  // namespace sim
