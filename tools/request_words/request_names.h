// A request's own names: its kind as the recording's JSON and the trace spell it, where it went, and
// what it is without its bytes.
#pragma once

#include <optional>
#include <string>

#include "tools/driver_request/driver_request.h"

namespace tools {

// "querySupported", "set", "get", "deviceControl" as in the JSON, and back.
const char* RequestKindName(DriverRequest::Kind kind);
std::optional<DriverRequest::Kind> RequestKindFromName(const std::string& name);
// "QuerySupported", "Set", "Get", "DeviceControl" as in the trace.
const char* RequestVerb(DriverRequest::Kind kind);
// "pin 2", "filter", or "pin ?" where the pin's place is not known.
std::string PinText(int pin);
// "pin 0 Set KSPROPSETID_TunerExtA:TUNEREXT_DISEQC" or "filter KSPROPSETID_FilterMac": what the
// request is, without its bytes.
std::string RequestKindText(const DriverRequest& request);

}  // namespace tools
