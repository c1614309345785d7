// A request the vendor's driver received, with its answer, read back into words: the line the trace
// shows, its JSON fields, and what the trace's summary and the timeline count it as. Both tools
// decode here, so they print the same line for the same request.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

#include "tools/driver_request/driver_request.h"
#include "tools/driver_request/names.h"

namespace tools {

struct RequestLine {
  std::string text;                                  // the decoded line, without time and source
  nlohmann::json fields = nlohmann::json::object();  // the same, for --json
  std::string requestKind;                           // the summary's kind: "Set KSPROPSETID_...", ...
  std::optional<Road> road;                          // the road it came by, where its set names one
  bool failed = false;                               // a Set, Get or DeviceControl that failed
  bool remotePoll = false;                           // a remote read
  bool idle = false;                                 // a remote read that found no key
  bool shortPoll = false;  // a remote read answered S_OK with fewer bytes returned than the value holds
};
RequestLine DecodeRequest(const DriverRequest& request);

// Whether a request is a remote read answered S_OK with a code the plug-in takes for no key: the
// decoded line's `idle`, without making the line.
bool IsIdleRead(const DriverRequest& request);

}  // namespace tools
