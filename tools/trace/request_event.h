// A driver's request as a trace event: the request itself, with its decoded line from the driver's
// side and what it is.
#pragma once

#include "tools/driver_request/driver_request.h"
#include "tools/trace/trace.h"

namespace tools {

Event RequestEvent(DriverRequest request);

}  // namespace tools
