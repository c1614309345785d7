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

// The longest recording replayed, in ms from creation.
inline constexpr double kLongestRecordingMs = 3600000;

}  // namespace tools
