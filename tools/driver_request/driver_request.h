// One request the vendor's driver received, with its answer, byte for byte: the pin road's
// QuerySupported, Set and Get on a property set, and the filter road's KsSynchronousDeviceControl.
// The simulator's tuners, the probe's wrappers and the fakes take one from what they see; the trace
// decodes it (tools/request_words) and the recording keeps it, so the tools print, record and
// compare the same request alike.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <vector>

namespace tools {

// Where a property set request went: a pin by its place in the filter's enumeration, the filter
// itself, or a pin whose place is not known.
inline constexpr int kOnFilter = -1;
inline constexpr int kUnknownPin = -2;

struct DriverRequest {
  enum class Kind { QuerySupported, Set, Get, DeviceControl };
  Kind kind = Kind::Set;
  int pin = kOnFilter;  // pin requests: the pin's place in the enumeration
  GUID set{};           // pin requests: the property set; DeviceControl: the set the input starts with
  DWORD id = 0;         // pin requests: the property; DeviceControl: the header's Id when the input has one
  DWORD instanceLength = 0;
  ULONG ioControl = 0;               // DeviceControl
  std::vector<std::uint8_t> sent;    // Set: the value; DeviceControl: the input
  std::vector<std::uint8_t> answer;  // Get: the value buffer as the driver left it; DeviceControl: the output
  DWORD support = 0;                 // QuerySupported: the support reported, read only on S_OK
  ULONG bytesReturned = 0;           // Get and DeviceControl: what the driver said it returned
  HRESULT result = S_OK;

  bool operator==(const DriverRequest& other) const;
};

// A pin request as the driver met it: Set's `value` is the value sent, Get's the value buffer as the
// driver left it (none for QuerySupported). Its answer (result, support, bytes returned) is the
// caller's to fill in.
DriverRequest PinRequest(DriverRequest::Kind kind, int pin, const GUID& set, DWORD id, DWORD instanceLength = 0,
                         const void* value = nullptr, DWORD valueLength = 0);
// A KsSynchronousDeviceControl call: the input, the output as the driver left it, and the set and Id
// the input names.
DriverRequest DeviceControlRequest(ULONG ioControl, const void* input, ULONG inputLength, const void* output,
                                   ULONG outputLength);
// A DeviceControl's set and Id from its input: the set it starts with, the Id when the input holds a
// whole filter request header (else none).
void TakeFilterHeader(DriverRequest& request);

}  // namespace tools
