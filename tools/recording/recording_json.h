// The recording as JSON: a simulator scenario with "version", "origin" and "recorded" (the device as
// detection met it, then every event in order, one a line). Reading checks every field as the
// scenario reader does and throws FieldError naming it.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

#include "tools/recording/json_document.h"
#include "tools/recording/json_field.h"
#include "tools/recording/recording.h"

namespace tools {

// The whole document, ending with a line end.
std::string RecordingJson(const Recording& recording);

// A recording's events read one by one while its document is parsed (json_document.h), each checked
// as it comes, as ReadRecording checks them: the document then never holds them.
class RecordedEventsReader final : public ItemReader {
 public:
  RecordedEventsReader();

  // Where the events read so far stand, per stream: the last request and the last host call.
  struct Order {
    std::optional<std::size_t> last[2][2];  // [stream][host call]
    std::optional<std::size_t> destroyed;
  };

 private:
  bool Take(const nlohmann::json& soFar) override;
  void Read(const Field& event) override;
  friend Recording ReadRecording(const Field& root, RecordedEventsReader* streamed);

  std::optional<int> version_;  // none: not one this program reads, refused before the events
  std::vector<RecordedEvent> events_;
  Order order_;
};

// Whether a document is a recording: an object with "version", or with a recording's own keys
// ("origin", "recorded"), which ReadRecording then refuses for the version it lacks.
bool IsRecording(const Field& root);

// A document's root, already parsed: "version" must be one this program reads, from
// kFirstRecordingVersion to kRecordingVersion (a version 1 recording has no waits); "description",
// "origin" and "recorded" are read, other keys refused. `streamed`: the events, if it took them while
// the document was parsed (its refusal is thrown where the events are reached).
Recording ReadRecording(const Field& root, RecordedEventsReader* streamed = nullptr);
Recording ParseRecording(const std::string& text);

// The longest recording replayed, and the latest time in a scenario, in ms from creation: a day, so
// that a fault that shows once an hour fits many times over. Simulated time replays it in seconds.
inline constexpr double kLongestRecordingMs = 86400000;

}  // namespace tools
