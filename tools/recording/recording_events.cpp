// Reading a recording's events: each event's fields checked for their type and range, and the event
// against those before it in its stream; the requests' and waits' readers serve the device section
// and the waits after the events too (recording_reader.cpp).
#include <cstdio>

#include "plugin/host_interface.h"
#include "tools/recording/host_limits.h"
#include "tools/recording/recording_reading.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_names.h"

namespace tools {
namespace reading {
namespace {

constexpr std::size_t kLongestBuffer = 4096;  // far above any of the driver's layouts
// The most polls one event's "times" may stand for.
constexpr std::int64_t kLargestCount = 1000000;
constexpr std::int64_t kLargestPin = 255;

}  // namespace

HRESULT ReadResult(const Field& field) {
  return field.Named(&ResultFromName, "result (S_OK, E_FAIL, ... or 0x........)");
}

// A string is tried as a support name first. A number, or a string that is no such name, goes on
// to Integer with the 32-bit range as its bounds.
DWORD ReadSupport(const Field& field) {
  if (field.IsString()) {
    if (std::optional<DWORD> support = SupportFromName(field.String())) return *support;
  }
  return static_cast<DWORD>(field.Integer(0, 0xFFFFFFFF));
}

// The bounds given to Integer are those of 32 bits, so the narrowing cast loses nothing.
std::uint32_t ReadU32(const Field& field) { return static_cast<std::uint32_t>(field.Integer(0, 0xFFFFFFFF)); }

// A request's keys by kind; `keys` holds those of the event around it (time, stream, count).
DriverRequest ReadRequest(const Field& field, DriverRequest::Kind kind, std::vector<const char*> keys) {
  using K = DriverRequest::Kind;
  // The last branch serves Get, the one kind with both a value and a bytesReturned beside its
  // property. RequestJson writes these same keys, so a key added on one side must be added on the
  // other.
  const std::vector<const char*> own =
      kind == K::DeviceControl    ? std::vector<const char*>{"ioControl", "input", "output", "bytesReturned"}
      : kind == K::QuerySupported ? std::vector<const char*>{"pin", "set", "property", "support"}
      : kind == K::Set            ? std::vector<const char*>{"pin", "set", "property", "instanceLength", "value"}
                       : std::vector<const char*>{"pin", "set", "property", "instanceLength", "value", "bytesReturned"};
  keys.insert(keys.end(), own.begin(), own.end());
  keys.insert(keys.end(), {"event", "result", "text"});
  // Checked once the list is complete: a key that is not in it is refused, so a misspelt optional
  // key is not silently passed over.
  field.Object(keys);
  DriverRequest request;
  request.kind = kind;
  request.result = ReadResult(field.Required("result"));
  // The remark is dropped, but the call still insists that it is a string.
  if (field.Has("text")) field["text"].String();  // a remark for the reader of the file
  if (kind == K::DeviceControl) {
    request.ioControl = ReadU32(field.Required("ioControl"));
    request.sent = field.Required("input").HexBytes(kLongestBuffer);
    request.answer = field.Required("output").HexBytes(kLongestBuffer);
    request.bytesReturned = ReadU32(field.Required("bytesReturned"));
    // This gets nothing but the request, so the control code, both buffers and the byte count must
    // be filled in before it.
    TakeFilterHeader(request);
    return request;
  }
  request.pin = static_cast<int>(field.Required("pin").Integer(0, kLargestPin));
  request.set = field.Required("set").Named(&SetFromName, "property set");
  request.id = ReadU32(field.Required("property"));
  // A QuerySupported carries no instance and no value, so its reading ends here and those fields
  // keep their defaults.
  if (kind == K::QuerySupported) {
    request.support = ReadSupport(field.Required("support"));
    return request;
  }
  // From here on the kind is Set or Get. The same key "value" fills `sent` for a Set and `answer`
  // for a Get, and only a Get has a bytesReturned.
  request.instanceLength = ReadU32(field.Required("instanceLength"));
  (kind == K::Set ? request.sent : request.answer) = field.Required("value").HexBytes(kLongestBuffer);
  if (kind == K::Get) request.bytesReturned = ReadU32(field.Required("bytesReturned"));
  return request;
}

namespace {

// HexBytes is given the upper limit, so only the lower one is checked here. Passing the same
// number twice asks for an exact size.
std::vector<std::uint8_t> ReadBytes(const Field& field, std::size_t lowest, std::size_t longest) {
  std::vector<std::uint8_t> bytes = field.HexBytes(longest);
  if (bytes.size() < lowest) {
    field.Fail(std::to_string(bytes.size()) + " bytes, fewer than " + std::to_string(lowest));
  }
  return bytes;
}

HostAction ReadHostAction(const Field& field, HostAction::Kind kind, std::vector<const char*> keys) {
  using K = HostAction::Kind;
  // Destroy falls through to the empty list: it has nothing of its own beside the keys of the
  // event around it.
  const std::vector<const char*> own =
      kind == K::Create                              ? std::vector<const char*>{"callback", "instance"}
      : kind == K::GetInfo || kind == K::OfflineInfo ? std::vector<const char*>{"result", "record"}
      : kind == K::DiSEqC       ? std::vector<const char*>{"bytes", "length", "count", "pauseMs", "result", "after"}
      : kind == K::RemoteWindow ? std::vector<const char*>{"durationMs"}
      : kind == K::Command      ? std::vector<const char*>{"name"}
                                : std::vector<const char*>{};
  keys.insert(keys.end(), own.begin(), own.end());
  keys.push_back("event");
  field.Object(keys);
  HostAction action;
  action.kind = kind;
  switch (kind) {
    case K::Create:
      action.callback = field.Required("callback").Bool();
      // `result` is shared between kinds: for Create it holds whether an instance came back, and
      // the file calls it "instance".
      action.result = field.Required("instance").Bool();
      break;
    case K::GetInfo:
    case K::OfflineInfo:
      action.result = field.Required("result").Bool();
      action.record = ReadBytes(field.Required("record"), sizeof(bdaext::BdaExtInfo), sizeof(bdaext::BdaExtInfo));
      break;
    case K::DiSEqC:
      action.bytes = ReadBytes(field.Required("bytes"), 1, bdaext::kDiSEqCCommandMessageCapacity);
      // The length is what the host put in the record, not the number of bytes, so it need not
      // agree with `bytes` and may even be negative.
      action.length =
          static_cast<std::int32_t>(field.Required("length").Integer(-kLargestDiSEqCLength, kLargestDiSEqCLength));
      action.count = static_cast<std::int32_t>(field.Required("count").Integer(0, kLargestDiSEqCCount));
      action.pauseMs = static_cast<std::int32_t>(field.Required("pauseMs").Integer(0, kLongestDiSEqCPauseMs));
      action.result = field.Required("result").Bool();
      // The message after the call must be as long as the one given: 3 bytes in "bytes" demand 3
      // in "after". That is why `bytes` has to be read first.
      action.after = ReadBytes(field.Required("after"), action.bytes.size(), action.bytes.size());
      break;
    case K::RemoteWindow:
      action.durationMs = field.Required("durationMs").Time(kLongestRecordingMs);
      break;
    case K::Command:
      action.name = field.Required("name").String();
      break;
    case K::Destroy:
      break;
  }
  return action;
}

// The call is read before the keys are checked, because it decides which are allowed: a Sleep has
// neither an object nor an end. For a Sleep those two fields keep their defaults, Other and
// TimedOut.
WaitRequest ReadWait(const Field& field) {
  const Field call = field.Required("call");
  WaitRequest wait;
  // An unknown name gives an empty optional, which equals neither call and so ends in the last
  // branch.
  const std::optional<WaitRequest::Call> called = WaitCallFromName(call.String());
  if (called == WaitRequest::Call::Sleep) {
    field.Object({"call", "timeoutMs"});
    wait.call = WaitRequest::Call::Sleep;
  } else if (called == WaitRequest::Call::WaitForSingleObject) {
    field.Object({"call", "object", "timeoutMs", "ended"});
    wait.call = WaitRequest::Call::WaitForSingleObject;
    const Field object = field.Required("object");
    // On success the object and its number are put straight into `wait`, so "event 2" needs no
    // second parsing here.
    if (!WaitObjectFromName(object.String(), wait)) {
      object.Fail("unknown object " + QuotedText(object.String()) + " (event N, thread N or other)");
    }
    wait.ended = field.Required("ended").Named(&WaitEndedFromName, "end (signalled, timedOut, abandoned or failed)");
  } else {
    call.Fail("unknown call " + QuotedText(call.String()) + " (WaitForSingleObject or Sleep)");
  }
  // Both calls have a time-out, so it is read once for the two of them.
  const Field timeout = field.Required("timeoutMs");
  if (timeout.IsString() && timeout.String() == "infinite") {
    wait.timeoutMs = INFINITE;
  } else if (timeout.IsString() && timeout.String().rfind("0x", 0) != 0) {
    timeout.Fail("expected a time-out in ms or \"infinite\", found " + QuotedText(timeout.String()));
  } else {
    wait.timeoutMs = ReadU32(timeout);
  }
  return wait;
}

}  // namespace

std::vector<WaitRequest> ReadWaits(const Field& field) {
  std::vector<WaitRequest> waits;
  for (const Field& wait : field.Array()) waits.push_back(ReadWait(wait));
  return waits;
}

namespace {

RecordedEvent ReadEvent(const Field& field, int version) {
  // Checked first, since the lookups by key below make sense only on an object.
  if (!field.value().is_object()) field.Fail("expected an object, found " + field.TypeName());
  RecordedEvent event;
  event.timeMs = field.Required("time").Time(kLongestRecordingMs);
  event.stream = field.Required("stream").Named(&StreamFromName, "stream (host or worker)");
  // Without the key the count stays 1, and the writer leaves it out in just that case. A count of
  // 0 is refused.
  if (field.Has("times")) event.count = static_cast<int>(field["times"].Integer(1, kLargestCount));
  // Version 1 has no waits: the key is refused there as any unknown one.
  const bool waits = version >= 2;
  if (waits && field.Has("waits")) event.waits = ReadWaits(field["waits"]);
  const Field kind = field.Required("event");
  const std::string name = kind.String();
  // The name settles whether the event is a request or a host action, and with it which keys may
  // stand beside it. The event's own keys are handed on because the reader of the kind checks the
  // whole line at once.
  if (std::optional<DriverRequest::Kind> request = RequestKindFromName(name)) {
    if (field.Has("heldMs")) event.heldMs = field["heldMs"].Time(kLongestRecordingMs);
    std::vector<const char*> keys = {"time", "stream", "times", "heldMs"};
    if (waits) keys.push_back("waits");
    event.what = ReadRequest(field, *request, keys);
  } else if (std::optional<HostAction::Kind> host = HostActionFromName(name)) {
    // ReadHostAction would refuse these two keys anyway, as they are not in the list it gets.
    // Testing for them here gives a message that says why.
    if (field.Has("times")) field["times"].Fail("only a request takes \"times\"");
    if (field.Has("heldMs")) field["heldMs"].Fail("only a request takes \"heldMs\"");
    std::vector<const char*> keys = {"time", "stream"};
    if (waits) keys.push_back("waits");
    event.what = ReadHostAction(field, *host, keys);
  } else {
    kind.Fail("unknown event " + QuotedText(name));
  }
  return event;
}

// The index counts from 0, so "recorded.events[4]" is the fifth event.
std::string EventPath(std::size_t index) { return "recorded.events[" + std::to_string(index) + "]"; }

std::string MsText(double ms) {
  char text[32];
  std::snprintf(text, sizeof(text), "%.1f ms", ms);
  return text;
}

// The last event, which `field` holds, against those before it. Each stream's requests come in the
// order they reached the driver, and its host calls in the order they were made, each at the time it
// began (a call's requests come before it in the file, since it is written when it returns); the
// instance is destroyed once, and the host calls nothing on it after that.
void CheckOrder(const std::vector<RecordedEvent>& events, const Field& field, RecordedEventsReader::Order& order) {
  // The event is already in the list, so there is at least one and this cannot wrap around.
  const std::size_t index = events.size() - 1;
  const RecordedEvent& event = events[index];
  const auto* host = std::get_if<HostAction>(&event.what);
  // A second destroy is refused on either stream, other calls only on the host's. OfflineInfo may
  // still follow a destroy, and so may a host action on the worker stream, such as a command.
  if (host != nullptr && order.destroyed &&
      (host->kind == HostAction::Kind::Destroy ||
       (event.stream == Stream::Host && host->kind != HostAction::Kind::OfflineInfo))) {
    field.Fail(std::string(host->kind == HostAction::Kind::Destroy ? "a second \"destroy\""
                                                                   : "a call on the instance after its \"destroy\"") +
               " (the first is " + EventPath(*order.destroyed) + "): the events are out of order");
  }
  // Noted after the check above, or the first destroy would be taken for a second one.
  if (host != nullptr && host->kind == HostAction::Kind::Destroy) order.destroyed = index;
  // Requests and host actions are followed apart in each stream. A GetInfo begun at 10.0 ms may
  // thus stand after its own request of 12.0 ms, while another request at 11.0 ms after that one
  // is refused. Equal times pass.
  std::optional<std::size_t>& last = order.last[static_cast<int>(event.stream)][host != nullptr ? 1 : 0];
  if (last && event.timeMs < events[*last].timeMs) {
    field["time"].Fail("the " + std::string(StreamName(event.stream)) + " stream goes back in time, from " +
                       MsText(events[*last].timeMs) + " (" + EventPath(*last) + ") to " + MsText(event.timeMs) +
                       ": the events are out of order");
  }
  last = index;
}

}  // namespace

// An event read, and checked against those before it.
void AddEvent(std::vector<RecordedEvent>& events, const Field& field, int version, RecordedEventsReader::Order& order) {
  // The event is appended before the check because CheckOrder takes the last one in the list as
  // the one to judge. The same `order` must be passed for every event of a recording, as it
  // carries the destroy and the latest places from one call to the next.
  events.push_back(ReadEvent(field, version));
  CheckOrder(events, field, order);
}

}  // namespace reading
}  // namespace tools
