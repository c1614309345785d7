// A driver's request as a trace event: its decoded line from the driver's side.
#pragma once

#include "tools/driver_request/driver_request.h"
#include "tools/trace/trace.h"

namespace tools {

Event RequestEvent(const DriverRequest& request);

}  // namespace tools
