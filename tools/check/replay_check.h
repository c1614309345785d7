// --check: sets what the plug-in did in the replay against what the recording says it did, per
// stream and in order: each request's kind, pin, set, property and the bytes and layout it sent,
// each host result, and, in simulated time, what the plug-in asked of the clock.
//
// What the plug-in asks of the clock is its own; how long the machine took to answer is not. A
// recording that holds the plug-in's waits (version 2) has the waits and sleeps before each event
// compared exactly, as requests are: the call, its object, the time-out asked and how it ended. A
// pause's first Sleep is the pause the plug-in asked for; further Sleeps right after it are its
// re-check of the counter, as many as the machine needed, and are not compared. No time is judged.
//
// A recording without the waits (version 1) has only its times, which carry the machine's delays:
// a wait comes back late, by a timer tick or by much more on a busy machine or behind a slow
// console, and never early. So only what no machine can cause fails: for each event the plug-in
// makes (a driver request or an OnCommand) whose thread, since the previous event of its stream,
// only waited for time, with S the replay's interval from that previous event and R the recording's,
//     R  >=  S - 1 ms
// (the millisecond covers the recording's rounding). An interval in which another thread woke the
// plug-in's (the host's SetEvent in destruction) is the other's timing, not the plug-in's.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/recording/recording.h"
#include "tools/simulated_time/scheduler.h"

namespace check {

struct CheckResult {
  std::optional<std::string> difference;  // the first one, as a sentence; none when they agree
  // Where it happened on the replay's clock: the replayed event's time, or the last one before it when
  // the replay lacks the recorded event.
  double differenceMs = 0;
  std::size_t compared = 0;  // events compared in both streams
};

// How much earlier than the replay a version-1 recording's event may come: its rounding to 0.1 ms.
inline constexpr double kTimingSlackMs = 1;

// `simulated`: the replay ran in simulated time, so its waits were seen; in real time neither waits
// nor times are compared. `waits`: per event of `replayed`, how its thread spent the time before it.
CheckResult CompareWithRecording(const tools::Recording& recorded, const tools::Recording& replayed, bool simulated,
                                 const std::vector<simtime::Scheduler::Waits>& waits);

}  // namespace check
