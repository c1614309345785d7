// The recording as JSON: a simulator scenario with "version", "origin" and "recorded" (the device as
// detection met it, then every event in order, one a line). Reading checks every field as the
// scenario reader does and throws FieldError naming it.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

#include "tools/recording/json_field.h"
#include "tools/recording/recording.h"

namespace tools {

// The whole document, ending with a line end.
std::string RecordingJson(const Recording& recording);

// A document's root, already parsed: "version" must be kRecordingVersion; "description", "origin"
// and "recorded" are read, other keys refused.
Recording ReadRecording(const Field& root);
Recording ParseRecording(const std::string& text);

// The longest recording replayed, and the latest time in a scenario, in ms from creation: a day, so
// that a fault that shows once an hour fits many times over. Simulated time replays it in seconds.
inline constexpr double kLongestRecordingMs = 86400000;

}  // namespace tools
