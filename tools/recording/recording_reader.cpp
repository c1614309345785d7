// Reading a recording back: it comes from someone else's machine, so every field is checked for its
// type and range, and each error names the field.
#include <cstdio>

#include "plugin/host_interface.h"
#include "tools/driver_request/names.h"
#include "tools/recording/host_limits.h"
#include "tools/recording/json_document.h"
#include "tools/recording/recording_json.h"

namespace tools {
namespace {

constexpr std::size_t kLongestBuffer = 4096;  // far above any of the driver's layouts
constexpr std::int64_t kLargestCount = 1000000;
constexpr std::int64_t kLargestPin = 255;
constexpr std::size_t kShaDigits = 64;

template <class Kind>
std::optional<Kind> KindFromName(const std::string& name, std::initializer_list<Kind> kinds,
                                 const char* (*nameOf)(Kind)) {
  for (Kind kind : kinds) {
    if (name == nameOf(kind)) return kind;
  }
  return std::nullopt;
}

std::optional<DriverRequest::Kind> RequestKindFromName(const std::string& name) {
  using K = DriverRequest::Kind;
  return KindFromName(name, {K::QuerySupported, K::Set, K::Get, K::DeviceControl}, &RequestKindName);
}

std::optional<HostAction::Kind> HostKindFromName(const std::string& name) {
  using K = HostAction::Kind;
  return KindFromName(name, {K::Create, K::GetInfo, K::OfflineInfo, K::DiSEqC, K::RemoteWindow, K::Command, K::Destroy},
                      &HostActionName);
}

HRESULT ReadResult(const Field& field) {
  return field.Named(&ResultFromName, "result (S_OK, E_FAIL, ... or 0x........)");
}

DWORD ReadSupport(const Field& field) {
  if (field.IsString()) {
    if (std::optional<DWORD> support = SupportFromName(field.String())) return *support;
  }
  return static_cast<DWORD>(field.Integer(0, 0xFFFFFFFF));
}

std::uint32_t ReadU32(const Field& field) { return static_cast<std::uint32_t>(field.Integer(0, 0xFFFFFFFF)); }

// A request's keys by kind; `keys` holds those of the event around it (time, stream, count).
DriverRequest ReadRequest(const Field& field, DriverRequest::Kind kind, std::vector<const char*> keys) {
  using K = DriverRequest::Kind;
  const std::vector<const char*> own =
      kind == K::DeviceControl    ? std::vector<const char*>{"ioControl", "input", "output", "bytesReturned"}
      : kind == K::QuerySupported ? std::vector<const char*>{"pin", "set", "property", "support"}
      : kind == K::Set            ? std::vector<const char*>{"pin", "set", "property", "instanceLength", "value"}
                       : std::vector<const char*>{"pin", "set", "property", "instanceLength", "value", "bytesReturned"};
  keys.insert(keys.end(), own.begin(), own.end());
  keys.insert(keys.end(), {"event", "result", "text"});
  field.Object(keys);
  DriverRequest request;
  request.kind = kind;
  request.result = ReadResult(field.Required("result"));
  if (field.Has("text")) field["text"].String();  // a remark for the reader of the file
  if (kind == K::DeviceControl) {
    request.ioControl = ReadU32(field.Required("ioControl"));
    request.sent = field.Required("input").HexBytes(kLongestBuffer);
    request.answer = field.Required("output").HexBytes(kLongestBuffer);
    request.bytesReturned = ReadU32(field.Required("bytesReturned"));
    TakeFilterHeader(request);
    return request;
  }
  request.pin = static_cast<int>(field.Required("pin").Integer(0, kLargestPin));
  request.set = field.Required("set").Named(&SetFromName, "property set");
  request.id = ReadU32(field.Required("property"));
  if (kind == K::QuerySupported) {
    request.support = ReadSupport(field.Required("support"));
    return request;
  }
  request.instanceLength = ReadU32(field.Required("instanceLength"));
  (kind == K::Set ? request.sent : request.answer) = field.Required("value").HexBytes(kLongestBuffer);
  if (kind == K::Get) request.bytesReturned = ReadU32(field.Required("bytesReturned"));
  return request;
}

std::vector<std::uint8_t> ReadBytes(const Field& field, std::size_t lowest, std::size_t longest) {
  std::vector<std::uint8_t> bytes = field.HexBytes(longest);
  if (bytes.size() < lowest) {
    field.Fail(std::to_string(bytes.size()) + " bytes, fewer than " + std::to_string(lowest));
  }
  return bytes;
}

HostAction ReadHostAction(const Field& field, HostAction::Kind kind, std::vector<const char*> keys) {
  using K = HostAction::Kind;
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
      action.result = field.Required("instance").Bool();
      break;
    case K::GetInfo:
    case K::OfflineInfo:
      action.result = field.Required("result").Bool();
      action.record = ReadBytes(field.Required("record"), sizeof(bdaext::BdaExtInfo), sizeof(bdaext::BdaExtInfo));
      break;
    case K::DiSEqC:
      action.bytes = ReadBytes(field.Required("bytes"), 1, bdaext::kDiSEqCCommandMessageCapacity);
      action.length =
          static_cast<std::int32_t>(field.Required("length").Integer(-kLargestDiSEqCLength, kLargestDiSEqCLength));
      action.count = static_cast<std::int32_t>(field.Required("count").Integer(0, kLargestDiSEqCCount));
      action.pauseMs = static_cast<std::int32_t>(field.Required("pauseMs").Integer(0, kLongestDiSEqCPauseMs));
      action.result = field.Required("result").Bool();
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

WaitRequest ReadWait(const Field& field) {
  const Field call = field.Required("call");
  WaitRequest wait;
  if (call.String() == "Sleep") {
    field.Object({"call", "timeoutMs"});
    wait.call = WaitRequest::Call::Sleep;
  } else if (call.String() == "WaitForSingleObject") {
    field.Object({"call", "object", "timeoutMs", "ended"});
    wait.call = WaitRequest::Call::WaitForSingleObject;
    const Field object = field.Required("object");
    if (!WaitObjectFromName(object.String(), wait)) {
      object.Fail("unknown object " + QuotedText(object.String()) + " (event N, thread N or other)");
    }
    wait.ended = field.Required("ended").Named(&WaitEndedFromName, "end (signalled, timedOut, abandoned or failed)");
  } else {
    call.Fail("unknown call " + QuotedText(call.String()) + " (WaitForSingleObject or Sleep)");
  }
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

std::vector<WaitRequest> ReadWaits(const Field& field) {
  std::vector<WaitRequest> waits;
  for (const Field& wait : field.Array()) waits.push_back(ReadWait(wait));
  return waits;
}

RecordedEvent ReadEvent(const Field& field, int version) {
  if (!field.value().is_object()) field.Fail("expected an object, found " + std::string(field.value().type_name()));
  RecordedEvent event;
  event.timeMs = field.Required("time").Time(kLongestRecordingMs);
  event.stream = field.Required("stream").Named(&StreamFromName, "stream (host or worker)");
  if (field.Has("times")) event.count = static_cast<int>(field["times"].Integer(1, kLargestCount));
  // Version 1 has no waits: the key is refused there as any unknown one.
  const bool waits = version >= 2;
  if (waits && field.Has("waits")) event.waits = ReadWaits(field["waits"]);
  const Field kind = field.Required("event");
  const std::string name = kind.String();
  if (std::optional<DriverRequest::Kind> request = RequestKindFromName(name)) {
    if (field.Has("heldMs")) event.heldMs = field["heldMs"].Time(kLongestRecordingMs);
    std::vector<const char*> keys = {"time", "stream", "times", "heldMs"};
    if (waits) keys.push_back("waits");
    event.what = ReadRequest(field, *request, keys);
  } else if (std::optional<HostAction::Kind> host = HostKindFromName(name)) {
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

RecordedPin ReadPin(const Field& field) {
  field.Object({"direction", "propertySet", "sets"});
  RecordedPin pin;
  if (field.Has("direction"))
    pin.direction = field["direction"].Named(&PinDirectionFromName, "direction (input or output)");
  if (field.Has("propertySet")) pin.propertySetAnswer = ReadResult(field["propertySet"]);
  if (!field.Has("sets")) return pin;
  for (const Field& item : field["sets"].Array()) {
    item.Object({"set", "queries"});
    RecordedPropertySet set;
    set.set = item.Required("set").Named(&SetFromName, "property set");
    for (const Field& query : item.Required("queries").Array()) {
      query.Object({"property", "support", "result"});
      set.queries.push_back(RecordedQuery{ReadU32(query.Required("property")), ReadSupport(query.Required("support")),
                                          ReadResult(query.Required("result"))});
    }
    pin.sets.push_back(std::move(set));
  }
  return pin;
}

RecordedDevice ReadDevice(const Field& field) {
  field.Object({"pins", "ksObject", "kernelHandle", "filterRequests"});
  RecordedDevice device;
  for (const Field& pin : field.Required("pins").Array()) device.pins.push_back(ReadPin(pin));
  if (field.Has("ksObject")) device.ksObjectAnswer = ReadResult(field["ksObject"]);
  device.kernelHandle = field.Required("kernelHandle").Bool();
  if (field.Has("filterRequests")) {
    for (const Field& item : field["filterRequests"].Array()) {
      const Field kind = item.Required("event");
      if (kind.String() != "deviceControl") kind.Fail("a filter request is a \"deviceControl\"");
      device.filterRequests.push_back(ReadRequest(item, DriverRequest::Kind::DeviceControl, {}));
    }
  }
  return device;
}

RecordingOrigin ReadOrigin(const Field& field) {
  field.Object({"probe", "plugin", "pluginSha256", "tuner", "devicePath"});
  RecordingOrigin origin{field.Required("probe").String(), field.Required("plugin").String(),
                         field.Required("pluginSha256").String(), field.Required("tuner").String(),
                         field.Required("devicePath").String()};
  if (origin.pluginSha256.size() != kShaDigits ||
      origin.pluginSha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    field["pluginSha256"].Fail("expected 64 hexadecimal digits");
  }
  return origin;
}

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
  const std::size_t index = events.size() - 1;
  const RecordedEvent& event = events[index];
  const auto* host = std::get_if<HostAction>(&event.what);
  if (host != nullptr && order.destroyed &&
      (host->kind == HostAction::Kind::Destroy ||
       (event.stream == Stream::Host && host->kind != HostAction::Kind::OfflineInfo))) {
    field.Fail(std::string(host->kind == HostAction::Kind::Destroy ? "a second \"destroy\""
                                                                   : "a call on the instance after its \"destroy\"") +
               " (the first is " + EventPath(*order.destroyed) + "): the events are out of order");
  }
  if (host != nullptr && host->kind == HostAction::Kind::Destroy) order.destroyed = index;
  std::optional<std::size_t>& last = order.last[static_cast<int>(event.stream)][host != nullptr ? 1 : 0];
  if (last && event.timeMs < events[*last].timeMs) {
    field["time"].Fail("the " + std::string(StreamName(event.stream)) + " stream goes back in time, from " +
                       MsText(events[*last].timeMs) + " (" + EventPath(*last) + ") to " + MsText(event.timeMs) +
                       ": the events are out of order");
  }
  last = index;
}

// An event read, and checked against those before it.
void AddEvent(std::vector<RecordedEvent>& events, const Field& field, int version, RecordedEventsReader::Order& order) {
  events.push_back(ReadEvent(field, version));
  CheckOrder(events, field, order);
}

// The version a recording's "version" names, if it is one this program reads.
std::optional<int> ReadableVersion(const nlohmann::json& number) {
  if (!number.is_number_integer() || number.get<std::int64_t>() < kFirstRecordingVersion ||
      number.get<std::int64_t>() > kRecordingVersion) {
    return std::nullopt;
  }
  return static_cast<int>(number.get<std::int64_t>());
}

// The keys that make a document a recording, besides its version.
constexpr const char* kRecordingKeys[] = {"origin", "recorded"};

}  // namespace

RecordedEventsReader::RecordedEventsReader() : ItemReader({"recorded", "events"}) {}

bool RecordedEventsReader::Take(const nlohmann::json& soFar) {
  // How an event reads depends on the version (waits only from version 2): a file that gives its
  // events before its version has them kept in the document and read after it, as any array.
  if (!soFar.is_object() || !soFar.contains("version")) return false;
  // A version this program does not read is refused before the events, which are not read.
  version_ = ReadableVersion(soFar["version"]);
  return true;
}

void RecordedEventsReader::Read(const Field& event) {
  if (version_) AddEvent(events_, event, *version_, order_);
}

bool IsRecording(const Field& root) {
  if (!root.value().is_object()) return false;
  if (root.Has("version")) return true;
  for (const char* key : kRecordingKeys) {
    if (root.Has(key)) return true;
  }
  return false;
}

Recording ReadRecording(const Field& root, RecordedEventsReader* streamed) {
  // The version first: a file of another version may well have other keys.
  const Field version = root.Required("version");
  const std::optional<int> number = ReadableVersion(version.value());
  if (!number) {
    version.Fail("version " + version.Text() + " is not a version this program reads (" +
                 std::to_string(kFirstRecordingVersion) + " to " + std::to_string(kRecordingVersion) + ")");
  }
  root.Object({"version", "description", "origin", "recorded"});
  Recording recording;
  recording.version = *number;
  if (root.Has("description")) recording.description = root["description"].String();
  recording.origin = ReadOrigin(root.Required("origin"));
  const Field recorded = root.Required("recorded");
  if (recording.waitsRecorded()) {
    recorded.Object({"device", "events", "waitsAfter"});
  } else {
    recorded.Object({"device", "events"});
  }
  recording.device = ReadDevice(recorded.Required("device"));
  const Field events = recorded.Required("events");
  if (streamed != nullptr && streamed->taken()) {
    streamed->ThrowRefusal();
    recording.events = std::move(streamed->events_);
    // Grown by doubling as read: the room beyond the events goes back.
    recording.events.shrink_to_fit();
  } else {
    RecordedEventsReader::Order order;
    for (const Field& event : events.Array()) AddEvent(recording.events, event, recording.version, order);
  }
  if (recording.waitsRecorded() && recorded.Has("waitsAfter")) {
    const Field after = recorded["waitsAfter"];
    after.Object({"host", "worker"});
    for (Stream stream : {Stream::Host, Stream::Worker}) {
      if (after.Has(StreamName(stream))) recording.WaitsAfter(stream) = ReadWaits(after[StreamName(stream)]);
    }
  }
  return recording;
}

Recording ParseRecording(const std::string& text) {
  RecordedEventsReader events;
  const nlohmann::json document = ParseJsonDocument(text, {&events});
  return ReadRecording(Field(document, ""), &events);
}

}  // namespace tools
