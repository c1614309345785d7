/*
 * Wraps a driver request and its decoded line into one event; decoding comes first, because the
 * request is then moved away.
 */
#include "tools/trace/request_event.h"

#include <utility>

namespace tools {

Event RequestEvent(DriverRequest request) {
  RequestLine line = DecodeRequest(request);
  Event event;
  event.source = "driver";
  event.text = std::move(line.text);
  event.fields = std::move(line.fields);
  event.failed = line.failed;
  event.request = std::move(request);
  event.meaning = std::move(line.meaning);
  return event;
}

}  // namespace tools
