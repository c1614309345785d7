// Reading a recording back: it comes from someone else's machine, so every field is checked for its
// type and range, and each error names the field. The events' own reading is recording_events.cpp.
#include "tools/recording/json_document.h"
#include "tools/recording/recording_json.h"
#include "tools/recording/recording_reading.h"
#include "tools/request_words/names.h"

namespace tools {
namespace {

using reading::AddEvent;
using reading::ReadRequest;
using reading::ReadResult;
using reading::ReadSupport;
using reading::ReadU32;
using reading::ReadWaits;

constexpr std::size_t kShaDigits = 64;

// Every key of a pin is optional, so an empty object is a valid pin with the defaults of
// RecordedPin.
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
  // Pins keep the order of the array, and an empty array is accepted.
  for (const Field& pin : field.Required("pins").Array()) device.pins.push_back(ReadPin(pin));
  if (field.Has("ksObject")) device.ksObjectAnswer = ReadResult(field["ksObject"]);
  device.kernelHandle = field.Required("kernelHandle").Bool();
  if (field.Has("filterRequests")) {
    for (const Field& item : field["filterRequests"].Array()) {
      const Field kind = item.Required("event");
      // ReadRequest takes the kind from its caller and does not look at "event", so the name has
      // to be checked here.
      if (kind.String() != "deviceControl") kind.Fail("a filter request is a \"deviceControl\"");
      // With no outer keys passed on, "time", "stream", "times" and "heldMs" are refused in a
      // filter request.
      device.filterRequests.push_back(ReadRequest(item, DriverRequest::Kind::DeviceControl, {}));
    }
  }
  return device;
}

RecordingOrigin ReadOrigin(const Field& field) {
  field.Object({"probe", "plugin", "pluginSha256", "tuner", "devicePath"});
  // The values fill the members by position, so this order must match the declaration of
  // RecordingOrigin. Braces evaluate from left to right, so the first missing key in this order is
  // the one reported.
  RecordingOrigin origin{field.Required("probe").String(), field.Required("plugin").String(),
                         field.Required("pluginSha256").String(), field.Required("tuner").String(),
                         field.Required("devicePath").String()};
  // A SHA-256 is 32 bytes, written as two digits each. Either case passes and the text is kept as
  // written.
  if (origin.pluginSha256.size() != kShaDigits ||
      origin.pluginSha256.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
    field["pluginSha256"].Fail("expected 64 hexadecimal digits");
  }
  return origin;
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
