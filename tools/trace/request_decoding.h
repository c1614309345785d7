// Decoding of the requests the vendor's driver receives, with its answers, into trace events: the
// pin road's QuerySupported, Set and Get on a TunerExt set, and the filter road's
// KsSynchronousDeviceControl calls. The simulator's driver model and the probe's recording wrappers
// both describe what they saw here, so the two tools print the same lines for the same requests.
#pragma once

#include <platform/platform.h>

#include <optional>
#include <string>

#include "tools/trace/trace.h"

namespace tools {

// Where a property set request went: a pin by its place in the filter's enumeration, the filter
// itself, or a pin whose place is not known.
inline constexpr int kOnFilter = -1;
inline constexpr int kUnknownPin = -2;

struct PinRequest {
  enum class Kind { QuerySupported, Set, Get };
  Kind kind = Kind::Set;
  int pin = kUnknownPin;
  GUID set{};
  DWORD id = 0;
  DWORD instanceLength = 0;
  const void* value = nullptr;  // Set: the value sent; Get: the value as the driver left it
  DWORD valueLength = 0;
  DWORD support = 0;  // QuerySupported: the support reported, read only on S_OK
  HRESULT result = S_OK;
  std::optional<DWORD> bytesReturned{};  // Get: what the driver said it returned, where known
};
Event DecodePinRequest(const PinRequest& request);
// "pin 2", "filter", or "pin ?" where the pin's place is not known.
std::string PinText(int pin);
const char* VerbOf(PinRequest::Kind kind);  // "QuerySupported", "Set", "Get"

struct DeviceControlRequest {
  ULONG ioControl = 0;
  const void* input = nullptr;
  ULONG inputLength = 0;
  const void* output = nullptr;  // as the driver left it
  ULONG outputLength = 0;
  HRESULT result = S_OK;
  std::optional<ULONG> bytesReturned{};  // what the driver said it returned, where known
};
Event DecodeDeviceControl(const DeviceControlRequest& request);

// Whether a request is a remote read answered S_OK with a code the plug-in takes for no key: the
// decoded event's `idle`, without making the event.
bool IsIdleRead(const PinRequest& request);
bool IsIdleRead(const DeviceControlRequest& request);

}  // namespace tools
