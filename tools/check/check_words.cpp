// The sentence's words: a request's trace line and layout, a host call's words, places and times.
#include "tools/check/check_words.h"

#include <cstdio>

#include "tools/host_calls/host_events.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_decoding.h"

namespace check {
namespace {

using tools::DriverRequest;
using tools::HostAction;

// The request's layout as the plug-in made it (not the driver's answer): what, beside its kind, pin,
// set and property, must be equal.
std::string RequestLayout(const DriverRequest& request) {
  // Each case shows what SameRequest in replay_check.cpp compares beyond the set, pin and
  // property. A field compared there but left out here could give a sentence with the same text on
  // both sides.
  switch (request.kind) {
    // Nothing more is compared for this kind, so it leaves the switch for the empty string, which
    // EventShown takes as no layout.
    case DriverRequest::Kind::QuerySupported:
      break;
    case DriverRequest::Kind::Set:
      return "instance " + std::to_string(request.instanceLength) + " value " + tools::Hex(request.sent);
    case DriverRequest::Kind::Get:
      // Only the buffer's size is shown: its content is the driver's answer, not the plug-in's
      // doing.
      return "instance " + std::to_string(request.instanceLength) + " buffer " + std::to_string(request.answer.size());
    case DriverRequest::Kind::DeviceControl:
      return "ioctl " + tools::Hex32(request.ioControl) + " input " + tools::Hex(request.sent) + " output " +
             std::to_string(request.answer.size());
  }
  return "";
}

// Rounds to one decimal: 1234.56 becomes "1234.6". A text too long for the buffer would be cut by
// snprintf, not overrun it.
std::string Tenths(double ms) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f", ms);
  return text;
}

}  // namespace

std::string EventPlace(std::size_t number, double timeMs, tools::Stream stream) {
  return "event " + std::to_string(number) + " (" + tools::StreamName(stream) + " stream, " + Tenths(timeMs) + " ms)";
}

std::string AfterLastEventPlace(std::size_t number, double timeMs, tools::Stream stream) {
  return "after the " + std::string(tools::StreamName(stream)) + " stream's last event (event " +
         std::to_string(number) + ", " + Tenths(timeMs) + " ms)";
}

std::string StreamPlace(tools::Stream stream) { return std::string("in the ") + tools::StreamName(stream) + " stream"; }

std::string Milliseconds(double ms) { return Tenths(ms) + " ms"; }

std::string EventWords(const tools::RecordedEvent& event) {
  const auto* request = std::get_if<DriverRequest>(&event.what);
  // An event is either a request or a host call, so a null request means std::get finds a
  // HostAction; a third type would make it throw.
  return request != nullptr ? tools::DecodeRequest(*request).text : tools::HostActionWords(std::get<HostAction>(event.what));
}

std::string EventShown(const tools::RecordedEvent& event, bool withLayout) {
  const auto* request = std::get_if<DriverRequest>(&event.what);
  // Empty for a host call and for QuerySupported; the words then stand alone, without a trailing "
  // with ".
  const std::string layout = request != nullptr ? RequestLayout(*request) : "";
  return withLayout && !layout.empty() ? EventWords(event) + " with " + layout : EventWords(event);
}

}  // namespace check
