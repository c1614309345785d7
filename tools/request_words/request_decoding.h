// A request the vendor's driver received, with its answer, read back into words: the line the trace
// shows, its JSON fields, and what the request is (what the trace's summary counts it as, the road it
// came by, what the remote's read found, the DiSEqC message it sent), for the summary and the
// timeline page to use as values. Both tools decode here, so they print the same line for the same
// request; whether a request is a remote poll is answered here once, for the trace, the recording,
// the replay and --check.
#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "tools/diseqc_words/diseqc_words.h"
#include "tools/driver_request/driver_request.h"
#include "tools/driver_request/road.h"

namespace tools {

// A DiSEqC message a request handed to the driver: how many of its bytes, and their words.
struct SentMessage {
  std::size_t length = 0;
  DiSEqCWords words;
};

// What a request is, besides its line.
struct RequestMeaning {
  std::string kind;                    // the summary's kind: "Set KSPROPSETID_...", ...
  std::optional<Road> road;            // the road it came by, where its set names one
  bool remotePoll = false;             // a read of the remote (IsRemotePoll)
  bool idle = false;                   // a remote read that found no key (IsIdleRead)
  bool shortPoll = false;              // a remote read answered S_OK with fewer bytes returned than the value holds
  std::optional<std::uint32_t> code;   // a remote read answered S_OK: the code its value holds
  std::optional<SentMessage> message;  // a DiSEqC message it carried
};

struct RequestLine {
  std::string text;                                  // the decoded line, without time and source
  nlohmann::json fields = nlohmann::json::object();  // the same, for --json
  bool failed = false;                               // a Set, Get or DeviceControl that failed
  RequestMeaning meaning;
};
RequestLine DecodeRequest(const DriverRequest& request);

// Whether the request is a read of the remote receiver, on either road: a Get of TUNEREXT_REMOTE_CODE
// on a TunerExt set, or a DeviceControl of KSPROPSETID_FilterRemote, whatever its buffers hold.
bool IsRemotePoll(const DriverRequest& request);
// Whether a request is a remote read answered S_OK with a code the plug-in takes for no key: the
// decoded line's `idle`, without making the line.
bool IsIdleRead(const DriverRequest& request);

}  // namespace tools
