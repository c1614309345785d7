// A request taken from what the tools see, and its names.
#include "tools/driver_request/driver_request.h"

#include <cstddef>
#include <cstring>

#include "device/property_sets.h"
#include "tools/driver_request/names.h"

namespace tools {
namespace {

std::vector<std::uint8_t> Copy(const void* bytes, std::size_t length) {
  if (bytes == nullptr) return {};
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(begin, begin + length);
}

}  // namespace

bool DriverRequest::operator==(const DriverRequest& other) const {
  return kind == other.kind && pin == other.pin && set == other.set && id == other.id &&
         instanceLength == other.instanceLength && ioControl == other.ioControl && sent == other.sent &&
         answer == other.answer && support == other.support && bytesReturned == other.bytesReturned &&
         result == other.result;
}

DriverRequest PinRequest(DriverRequest::Kind kind, int pin, const GUID& set, DWORD id, DWORD instanceLength,
                         const void* value, DWORD valueLength) {
  DriverRequest request;
  request.kind = kind;
  request.pin = pin;
  request.set = set;
  request.id = id;
  request.instanceLength = instanceLength;
  if (kind == DriverRequest::Kind::Set) request.sent = Copy(value, valueLength);
  if (kind == DriverRequest::Kind::Get) request.answer = Copy(value, valueLength);
  return request;
}

DriverRequest DeviceControlRequest(ULONG ioControl, const void* input, ULONG inputLength, const void* output,
                                   ULONG outputLength) {
  DriverRequest request;
  request.kind = DriverRequest::Kind::DeviceControl;
  request.ioControl = ioControl;
  request.sent = Copy(input, inputLength);
  request.answer = Copy(output, outputLength);
  TakeFilterHeader(request);
  return request;
}

void TakeFilterHeader(DriverRequest& request) {
  const std::vector<std::uint8_t>& input = request.sent;
  if (input.size() >= sizeof(GUID)) std::memcpy(&request.set, input.data(), sizeof(GUID));
  if (input.size() >= sizeof(bdaext::FilterRequestHeader)) {
    std::memcpy(&request.id, input.data() + offsetof(bdaext::FilterRequestHeader, id), sizeof(request.id));
  }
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

const char* RequestVerb(DriverRequest::Kind kind) {
  switch (kind) {
    case DriverRequest::Kind::QuerySupported:
      return "QuerySupported";
    case DriverRequest::Kind::Set:
      return "Set";
    case DriverRequest::Kind::Get:
      return "Get";
    case DriverRequest::Kind::DeviceControl:
      return "DeviceControl";
  }
  return "?";
}

std::string PinText(int pin) {
  if (pin == kOnFilter) return "filter";
  if (pin < 0) return "pin ?";
  return "pin " + std::to_string(pin);
}

std::string RequestKindText(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return "filter " + SetName(request.set);
  return PinText(request.pin) + " " + RequestVerb(request.kind) + " " + PinPropertyName(request.set, request.id);
}

bool IsRemotePoll(const DriverRequest& request) {
  if (request.kind == DriverRequest::Kind::DeviceControl) return FilterProperty(request.set) == Property::FilterRemote;
  return request.kind == DriverRequest::Kind::Get && request.id == bdaext::TUNEREXT_REMOTE_CODE &&
         PinRoadOf(request.set).has_value();
}

}  // namespace tools
