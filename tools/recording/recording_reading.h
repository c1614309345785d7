// What the recording reader's parts share (recording_reader.cpp, recording_events.cpp): the readers
// of a request, a result, a support value and a list of waits, each checking its fields and naming
// them in its errors, and the reading of one event against those before it.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/recording/json_field.h"
#include "tools/recording/recording.h"
#include "tools/recording/recording_json.h"

namespace tools {
namespace reading {

HRESULT ReadResult(const Field& field);
// A support value by name ("get+set") or number.
DWORD ReadSupport(const Field& field);
std::uint32_t ReadU32(const Field& field);
// A request of this kind; `keys`: those of the event around it, which it also takes.
DriverRequest ReadRequest(const Field& field, DriverRequest::Kind kind, std::vector<const char*> keys);
std::vector<WaitRequest> ReadWaits(const Field& field);
// The event `field` holds, read as a recording of `version` has it and appended, then checked
// against the events before it (their order is `order`).
void AddEvent(std::vector<RecordedEvent>& events, const Field& field, int version, RecordedEventsReader::Order& order);

}  // namespace reading
}  // namespace tools
