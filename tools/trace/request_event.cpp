#include "tools/trace/request_event.h"

#include <utility>

#include "tools/driver_request/request_decoding.h"

namespace tools {

Event RequestEvent(const DriverRequest& request) {
  RequestLine line = DecodeRequest(request);
  Event event;
  event.source = "driver";
  event.text = std::move(line.text);
  event.fields = std::move(line.fields);
  event.requestKind = std::move(line.requestKind);
  event.failed = line.failed;
  event.road = line.road;
  event.remotePoll = line.remotePoll;
  event.idle = line.idle;
  event.shortPoll = line.shortPoll;
  return event;
}

}  // namespace tools
