// The recording's events: requests taken from what the tools see, their decoding for the trace, and
// the folding of idle remote polls.
#include "tools/recording/recording.h"

#include <algorithm>
#include <cstring>

#include "device/property_sets.h"
#include "tools/trace/names.h"

namespace tools {

const char* StreamName(Stream stream) { return stream == Stream::Host ? "host" : "worker"; }

std::optional<Stream> StreamFromName(const std::string& name) {
  if (name == "host") return Stream::Host;
  if (name == "worker") return Stream::Worker;
  return std::nullopt;
}

Stream StreamOf(std::thread::id host) { return std::this_thread::get_id() == host ? Stream::Host : Stream::Worker; }

bool DriverRequest::operator==(const DriverRequest& other) const {
  return kind == other.kind && pin == other.pin && set == other.set && id == other.id &&
         instanceLength == other.instanceLength && ioControl == other.ioControl && sent == other.sent &&
         answer == other.answer && support == other.support && bytesReturned == other.bytesReturned &&
         result == other.result;
}

bool HostAction::operator==(const HostAction& other) const {
  return kind == other.kind && callback == other.callback && result == other.result && record == other.record &&
         bytes == other.bytes && length == other.length && count == other.count && pauseMs == other.pauseMs &&
         after == other.after && durationMs == other.durationMs && name == other.name;
}

const char* HostActionName(HostAction::Kind kind) {
  switch (kind) {
    case HostAction::Kind::Create:
      return "create";
    case HostAction::Kind::GetInfo:
      return "getInfo";
    case HostAction::Kind::OfflineInfo:
      return "offlineInfo";
    case HostAction::Kind::DiSEqC:
      return "diseqc";
    case HostAction::Kind::RemoteWindow:
      return "remote";
    case HostAction::Kind::Command:
      return "command";
    case HostAction::Kind::Destroy:
      return "destroy";
  }
  return "?";
}

HostAction InfoAction(HostAction::Kind kind, bool result, const bdaext::BdaExtInfo& info) {
  HostAction action;
  action.kind = kind;
  action.result = result;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&info);
  action.record.assign(bytes, bytes + sizeof(info));
  return action;
}

HostAction DiSEqCAction(std::vector<std::uint8_t> bytes, const bdaext::DiSEqCCommand& sent, bool result,
                        const bdaext::DiSEqCCommand& after) {
  HostAction action;
  action.kind = HostAction::Kind::DiSEqC;
  action.result = result;
  const std::size_t shown = std::min(bytes.size(), bdaext::kDiSEqCCommandMessageCapacity);
  action.after.assign(after.message, after.message + shown);
  action.bytes = std::move(bytes);
  action.length = sent.length;
  action.count = sent.count;
  action.pauseMs = sent.pauseMs;
  return action;
}

HostAction CommandAction(const char* name) {
  HostAction action;
  action.kind = HostAction::Kind::Command;
  action.name = name != nullptr ? name : "";
  return action;
}

const char* RequestKindName(DriverRequest::Kind kind) {
  switch (kind) {
    case DriverRequest::Kind::QuerySupported:
      return "querySupported";
    case DriverRequest::Kind::Set:
      return "set";
    case DriverRequest::Kind::Get:
      return "get";
    case DriverRequest::Kind::DeviceControl:
      return "deviceControl";
  }
  return "?";
}

namespace {

std::vector<std::uint8_t> Copy(const void* bytes, std::size_t length) {
  if (bytes == nullptr) return {};
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(begin, begin + length);
}

PinRequest::Kind PinKind(DriverRequest::Kind kind) {
  if (kind == DriverRequest::Kind::QuerySupported) return PinRequest::Kind::QuerySupported;
  return kind == DriverRequest::Kind::Get ? PinRequest::Kind::Get : PinRequest::Kind::Set;
}

}  // namespace

DriverRequest FromPinRequest(const PinRequest& request, ULONG bytesReturned) {
  DriverRequest recorded;
  switch (request.kind) {
    case PinRequest::Kind::QuerySupported:
      recorded.kind = DriverRequest::Kind::QuerySupported;
      break;
    case PinRequest::Kind::Set:
      recorded.kind = DriverRequest::Kind::Set;
      recorded.sent = Copy(request.value, request.valueLength);
      break;
    case PinRequest::Kind::Get:
      recorded.kind = DriverRequest::Kind::Get;
      recorded.answer = Copy(request.value, request.valueLength);
      recorded.bytesReturned = bytesReturned;
      break;
  }
  recorded.pin = request.pin;
  recorded.set = request.set;
  recorded.id = request.id;
  recorded.instanceLength = request.instanceLength;
  recorded.support = request.kind == PinRequest::Kind::QuerySupported ? request.support : 0;
  recorded.result = request.result;
  return recorded;
}

DriverRequest FromDeviceControl(const DeviceControlRequest& request, ULONG bytesReturned) {
  DriverRequest recorded;
  recorded.kind = DriverRequest::Kind::DeviceControl;
  recorded.ioControl = request.ioControl;
  recorded.sent = Copy(request.input, request.inputLength);
  recorded.answer = Copy(request.output, request.outputLength);
  recorded.bytesReturned = bytesReturned;
  recorded.result = request.result;
  TakeFilterHeader(recorded);
  return recorded;
}

void TakeFilterHeader(DriverRequest& request) {
  const std::vector<std::uint8_t>& input = request.sent;
  if (input.size() >= sizeof(GUID)) std::memcpy(&request.set, input.data(), sizeof(GUID));
  if (input.size() >= sizeof(bdaext::FilterRequestHeader)) {
    std::memcpy(&request.id, input.data() + offsetof(bdaext::FilterRequestHeader, id), sizeof(request.id));
  }
}

namespace {

// A recorded request as the decoding reads one, over the recording's bytes.
DeviceControlRequest AsDeviceControl(const DriverRequest& request) {
  return {request.ioControl,
          request.sent.data(),
          static_cast<ULONG>(request.sent.size()),
          request.answer.empty() ? nullptr : request.answer.data(),
          static_cast<ULONG>(request.answer.size()),
          request.result,
          request.bytesReturned};
}

PinRequest AsPinRequest(const DriverRequest& request) {
  PinRequest pin{PinKind(request.kind), request.pin, request.set, request.id, request.instanceLength};
  const std::vector<std::uint8_t>& value = request.kind == DriverRequest::Kind::Get ? request.answer : request.sent;
  pin.value = value.empty() ? nullptr : value.data();
  pin.valueLength = static_cast<DWORD>(value.size());
  pin.support = request.support;
  pin.result = request.result;
  if (request.kind == DriverRequest::Kind::Get) pin.bytesReturned = request.bytesReturned;
  return pin;
}

bool IsIdleRecorded(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return IsIdleRead(AsDeviceControl(request));
  return IsIdleRead(AsPinRequest(request));
}

}  // namespace

Event DecodeRecorded(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return DecodeDeviceControl(AsDeviceControl(request));
  return DecodePinRequest(AsPinRequest(request));
}

std::string RequestKindText(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return "filter " + SetName(request.set);
  return PinText(request.pin) + " " + VerbOf(PinKind(request.kind)) + " " + PinPropertyName(request.set, request.id);
}

bool IsRemotePoll(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return FilterProperty(request.set) == Property::FilterRemote;
  return request.kind == DriverRequest::Kind::Get && request.id == bdaext::TUNEREXT_REMOTE_CODE &&
         PinRoadOf(request.set).has_value();
}

void Recording::Add(RecordedEvent event) {
  const auto* request = std::get_if<DriverRequest>(&event.what);
  if (request != nullptr) {
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->stream != event.stream) continue;
      const auto* last = std::get_if<DriverRequest>(&it->what);
      // Only the same request again is asked, and only once: an event already folded is idle.
      if (last != nullptr && *last == *request && it->waits == event.waits &&
          (it->count > 1 || IsIdleRecorded(*request))) {
        it->count += event.count;
        if (event.heldMs && (!it->heldMs || *it->heldMs < *event.heldMs)) it->heldMs = event.heldMs;
        return;
      }
      break;
    }
  }
  events.push_back(std::move(event));
}

}  // namespace tools
