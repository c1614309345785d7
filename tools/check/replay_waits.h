// The plug-in's waits as --check compares them: those before an event with a pause's re-check sleeps
// left out (how many the machine needed is its own), and the first difference of two such lists in
// words, as the sentence of a difference says it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tools/recording/recording.h"

namespace check {

// The waits as the plug-in asked for them: a Sleep right after a Sleep is the pause's re-check of the
// performance counter, and only the first Sleep is the pause asked.
std::vector<tools::WaitRequest> AskedWaits(const std::vector<tools::WaitRequest>& waits);

// Whether two lists of waits, as recorded, hold the same waits as the plug-in asked them (AskedWaits
// of each), without making either.
bool SameAsked(const std::vector<tools::WaitRequest>& a, const std::vector<tools::WaitRequest>& b);

// The first difference between what the recording's plug-in asked (`recorded`) and what the replay's
// asked (`replayed`), both as AskedWaits gives them, on `stream`: "the worker waited 50 ms for its stop
// event where the recording's plug-in waited 100 ms"; none when they agree.
std::optional<std::string> WaitsDifference(const std::vector<tools::WaitRequest>& recorded,
                                           const std::vector<tools::WaitRequest>& replayed, tools::Stream stream);

}  // namespace check
