// Writing and reading a recording. The writer puts each event on a line of its own, with its decoded
// trace line as "text" for whoever reads the file; the reader takes "text" as a remark.
#include "tools/recording/recording_json.h"

#include <sstream>

#include "plugin/host_interface.h"
#include "tools/request_words/names.h"
#include "tools/request_words/request_decoding.h"
#include "tools/request_words/request_names.h"

namespace tools {
namespace {

using nlohmann::ordered_json;

// One decimal in fixed notation, so 1234.56 becomes "1234.6" and a large time never turns into an
// exponent.
std::string Number(double ms) {
  std::ostringstream text;
  text.precision(1);
  text << std::fixed << ms;
  return text.str();
}

// Names from a driver are outside data and need not be valid UTF-8: such bytes are written as U+FFFD
// rather than making the recording unwritable.
std::string Dump(const ordered_json& value) {
  // An indent of -1 gives compact output without line breaks, which is what keeps each event on
  // its line.
  return value.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

// ReadRequest refuses keys it does not list for the kind, so what is written here must match its
// lists.
ordered_json RequestJson(const DriverRequest& request) {
  ordered_json out;
  out["event"] = RequestKindName(request.kind);
  if (request.kind == DriverRequest::Kind::DeviceControl) {
    out["ioControl"] = Hex32(request.ioControl);
    out["input"] = Hex(request.sent);
    out["output"] = Hex(request.answer);
    out["bytesReturned"] = request.bytesReturned;
  } else {
    out["pin"] = request.pin;
    out["set"] = SetName(request.set);
    out["property"] = request.id;
    if (request.kind == DriverRequest::Kind::QuerySupported) {
      out["support"] = SupportName(request.support);
    } else {
      out["instanceLength"] = request.instanceLength;
    }
    // "value" is what was sent for a Set and what came back for a Get, as ReadRequest sorts them
    // again.
    if (request.kind == DriverRequest::Kind::Set) out["value"] = Hex(request.sent);
    if (request.kind == DriverRequest::Kind::Get) {
      out["value"] = Hex(request.answer);
      out["bytesReturned"] = request.bytesReturned;
    }
  }
  out["result"] = ResultName(request.result);
  // The text is decoded afresh from the request at each writing; nothing read from a file comes
  // back in it.
  out["text"] = DecodeRequest(request).text;
  return out;
}

ordered_json HostJson(const HostAction& action) {
  ordered_json out;
  out["event"] = HostActionName(action.kind);
  switch (action.kind) {
    case HostAction::Kind::Create:
      out["callback"] = action.callback;
      out["instance"] = action.result;
      break;
    case HostAction::Kind::GetInfo:
    case HostAction::Kind::OfflineInfo:
      out["result"] = action.result;
      out["record"] = Hex(action.record);
      break;
    case HostAction::Kind::DiSEqC:
      out["bytes"] = Hex(action.bytes);
      out["length"] = action.length;
      out["count"] = action.count;
      out["pauseMs"] = action.pauseMs;
      out["result"] = action.result;
      out["after"] = Hex(action.after);
      break;
    case HostAction::Kind::RemoteWindow:
      // Written as it is, not rounded to one decimal like the event's time.
      out["durationMs"] = action.durationMs;
      break;
    case HostAction::Kind::Command:
      out["name"] = action.name;
      break;
    case HostAction::Kind::Destroy:
      break;
  }
  return out;
}

// A Sleep gets no "object" and no "ended", since ReadWait refuses both on it.
ordered_json WaitJson(const WaitRequest& wait) {
  ordered_json out;
  const bool sleep = wait.call == WaitRequest::Call::Sleep;
  out["call"] = WaitCallName(wait.call);
  if (!sleep) out["object"] = WaitObjectName(wait);
  // INFINITE is written as a word, which ReadWait turns back into the same value; other time-outs
  // are plain milliseconds.
  out["timeoutMs"] = wait.timeoutMs == INFINITE ? ordered_json("infinite") : ordered_json(wait.timeoutMs);
  if (!sleep) out["ended"] = WaitEndedName(wait.ended);
  return out;
}

ordered_json WaitsJson(const std::vector<WaitRequest>& waits) {
  ordered_json out = ordered_json::array();
  for (const WaitRequest& wait : waits) out.push_back(WaitJson(wait));
  return out;
}

// An answer that was never obtained leaves its key out, which keeps it apart from a failure,
// written as a result. "sets" is there even when empty.
ordered_json PinJson(const RecordedPin& pin) {
  ordered_json out = ordered_json::object();
  if (pin.direction) out["direction"] = PinDirectionName(*pin.direction);
  if (pin.propertySetAnswer) out["propertySet"] = ResultName(*pin.propertySetAnswer);
  ordered_json sets = ordered_json::array();
  for (const RecordedPropertySet& set : pin.sets) {
    ordered_json queries = ordered_json::array();
    for (const RecordedQuery& query : set.queries) {
      // A braced list whose elements are all pairs starting with a string becomes a JSON object,
      // so each query is an object and not a nested array.
      queries.push_back(
          {{"property", query.id}, {"support", SupportName(query.support)}, {"result", ResultName(query.result)}});
    }
    sets.push_back({{"set", SetName(set.set)}, {"queries", queries}});
  }
  out["sets"] = sets;
  return out;
}

}  // namespace

// The outer layout is put together by hand, since the library's dump would either indent
// everything or put the whole file on one line. The pieces go through Dump, which escapes their
// strings.
std::string RecordingJson(const Recording& recording) {
  const RecordingOrigin& origin = recording.origin;
  const ordered_json originJson = {{"probe", origin.probeVersion},
                                   {"plugin", origin.pluginVersion},
                                   {"pluginSha256", origin.pluginSha256},
                                   {"tuner", origin.tunerName},
                                   {"devicePath", origin.devicePath}};
  std::ostringstream out;
  out << "{\n  \"version\": " << recording.version << ",\n";
  out << "  \"description\": " << Dump(ordered_json(recording.description)) << ",\n";
  out << "  \"origin\": " << Dump(originJson) << ",\n";
  out << "  \"recorded\": {\n    \"device\": {\n      \"pins\": [";
  const RecordedDevice& device = recording.device;
  for (std::size_t i = 0; i < device.pins.size(); ++i) {
    // The separator goes before each entry, so the last one is not followed by a comma, which JSON
    // forbids.
    out << (i == 0 ? "\n" : ",\n") << "        " << Dump(PinJson(device.pins[i]));
  }
  // An empty list closes right behind its bracket as "[]", a filled one on a line of its own.
  out << (device.pins.empty() ? "],\n" : "\n      ],\n");
  if (device.ksObjectAnswer) out << "      \"ksObject\": \"" << ResultName(*device.ksObjectAnswer) << "\",\n";
  out << "      \"kernelHandle\": " << (device.kernelHandle ? "true" : "false") << ",\n";
  out << "      \"filterRequests\": [";
  for (std::size_t i = 0; i < device.filterRequests.size(); ++i) {
    out << (i == 0 ? "\n" : ",\n") << "        " << Dump(RequestJson(device.filterRequests[i]));
  }
  out << (device.filterRequests.empty() ? "]\n" : "\n      ]\n") << "    },\n    \"events\": [";
  for (std::size_t i = 0; i < recording.events.size(); ++i) {
    const RecordedEvent& event = recording.events[i];
    ordered_json line;
    // Parsing the rounded text gives a JSON number instead of a string: 12.34 is written as 12.3.
    // Rounding cannot reverse two times, at most make them equal, and CheckOrder accepts equal
    // times.
    line["time"] = ordered_json::parse(Number(event.timeMs));
    line["stream"] = StreamName(event.stream);
    // The folded polls are called "times" so that they do not collide with the "count" of a DiSEqC
    // action, whose keys are merged into the same object below.
    if (event.count != 1) line["times"] = event.count;
    if (event.heldMs) line["heldMs"] = ordered_json::parse(Number(*event.heldMs));
    const ordered_json what = std::holds_alternative<DriverRequest>(event.what)
                                  ? RequestJson(std::get<DriverRequest>(event.what))
                                  : HostJson(std::get<HostAction>(event.what));
    // The keys are copied one by one behind the time and stream, and ordered_json keeps them in
    // that order, so each line starts alike.
    for (auto it = what.begin(); it != what.end(); ++it) line[it.key()] = it.value();
    // Last on the line, after the trace's words: the waits that came before the event.
    if (!event.waits.empty()) line["waits"] = WaitsJson(event.waits);
    out << (i == 0 ? "\n" : ",\n") << "      " << Dump(line);
  }
  out << (recording.events.empty() ? "]" : "\n    ]");
  // The waits after each stream's last event, on a line of their own.
  ordered_json after = ordered_json::object();
  // A stream with no waits left over gets no key, and if neither has any, "waitsAfter" is left out
  // altogether.
  for (Stream stream : {Stream::Host, Stream::Worker}) {
    if (!recording.WaitsAfter(stream).empty()) after[StreamName(stream)] = WaitsJson(recording.WaitsAfter(stream));
  }
  // The comma is written here, not after the events, because only now is it known whether anything
  // follows them.
  if (!after.empty()) out << ",\n    \"waitsAfter\": " << Dump(after);
  out << "\n  }\n}\n";
  return out.str();
}

}  // namespace tools
