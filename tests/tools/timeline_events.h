// Trace events as the tools decode them, for the timeline page's tests: a DiSEqC message set on the
// pin road, a remote poll on either road, and a line of the trace at a time.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "device/property_sets.h"
#include "tools/timeline/timeline.h"
#include "tools/trace/request_event.h"

namespace timeline_events {

using tools::Event;
using tools::TimelineEntry;

inline Event DiSEqCSet(std::uint8_t framing, HRESULT result = S_OK) {
  bdaext::TunerExtDiSEqCBuffer buffer{};
  const std::uint8_t message[] = {framing, 0x10, 0x38, 0xF0};
  std::memcpy(buffer.message, message, sizeof(message));
  buffer.length = sizeof(message);
  tools::DriverRequest request =
      tools::PinRequest(tools::DriverRequest::Kind::Set, 0, tools::RoadSet(tools::Road::PinA), bdaext::TUNEREXT_DISEQC,
                        32, &buffer, sizeof(buffer));
  request.result = result;
  return tools::RequestEvent(request);
}

inline Event RemotePoll(std::uint32_t code, HRESULT result = S_OK,
                        DWORD returned = sizeof(bdaext::TunerExtRemoteValue)) {
  bdaext::TunerExtRemoteValue value{0, code};
  tools::DriverRequest request =
      tools::PinRequest(tools::DriverRequest::Kind::Get, 0, tools::RoadSet(tools::Road::PinA),
                        bdaext::TUNEREXT_REMOTE_CODE, 32, &value, sizeof(value));
  request.result = result;
  request.bytesReturned = returned;
  return tools::RequestEvent(request);
}

inline TimelineEntry At(double ms, Event event, int repeats = 1, double lastMs = -1) {
  const std::string line = "[" + std::to_string(ms) + "] " + event.source + " " + event.text;
  return {ms, lastMs < 0 ? ms : lastMs, repeats, std::move(event), line};
}

// A remote poll on the filter road, `returned` of its four bytes given back.
inline Event FilterPoll(bdaext::FilterRemoteCode code, ULONG returned = sizeof(bdaext::FilterRemoteCode)) {
  bdaext::FilterRequestHeader header{bdaext::KSPROPSETID_FilterRemote, 0, 0};
  tools::DriverRequest request =
      tools::DeviceControlRequest(IOCTL_KS_PROPERTY, &header, sizeof(header), &code, sizeof(code));
  request.bytesReturned = returned;
  return tools::RequestEvent(request);
}

}  // namespace timeline_events
