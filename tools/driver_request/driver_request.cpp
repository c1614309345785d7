// A request taken from what the tools and the fakes see.
#include "tools/driver_request/driver_request.h"

#include <cstddef>
#include <cstring>

#include "device/property_sets.h"

namespace tools {
namespace {

// A null pointer gives an empty vector whatever the length; any other must point at `length`
// readable bytes.
std::vector<std::uint8_t> Copy(const void* bytes, std::size_t length) {
  if (bytes == nullptr) return {};
  const auto* begin = static_cast<const std::uint8_t*>(bytes);
  return std::vector<std::uint8_t>(begin, begin + length);
}

}  // namespace

// Vectors compare by content, so two requests with the same input but different answers or results
// are unequal.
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
  // Which side the value lands on depends on the kind: Set fills only `sent`, Get only `answer`,
  // and QuerySupported leaves both empty even if a value is passed.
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
  // Has to follow the copy into `sent`, which is where the set and Id are read from.
  TakeFilterHeader(request);
  return request;
}

void TakeFilterHeader(DriverRequest& request) {
  const std::vector<std::uint8_t>& input = request.sent;
  // Each field needs its own length: 16 bytes of input give the set but leave `id` as it was, and
  // fewer leave both untouched. The bytes are copied out with memcpy because a byte buffer
  // promises no alignment for a GUID or DWORD.
  if (input.size() >= sizeof(GUID)) std::memcpy(&request.set, input.data(), sizeof(GUID));
  if (input.size() >= sizeof(bdaext::FilterRequestHeader)) {
    std::memcpy(&request.id, input.data() + offsetof(bdaext::FilterRequestHeader, id), sizeof(request.id));
  }
}

}  // namespace tools
