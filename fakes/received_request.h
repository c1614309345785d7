// A request as a fake driver received it: the request with the driver's answer, byte for byte, as
// the tools take it (tools/driver_request), and how the plug-in handed it over, which only the
// driver sees.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <thread>

#include "bytes.h"
#include "tools/driver_request/driver_request.h"

namespace fakes {

// Its DriverRequest part compares as the request does; what follows is the fake's own view. A
// property set does not know its pin's place: its requests' pin is tools::kUnknownPin.
struct ReceivedRequest : tools::DriverRequest {
  Bytes instance;  // Set and Get: the instance data as passed
  // Get: the value buffer as it came in; DeviceControl: the output buffer as it came in (`answer`
  // holds each as the driver left it).
  Bytes before;
  ULONG length = 0;                // the value's or the output's length as passed, also for a null buffer
  bool sameBuffer = false;         // Set and Get: instance data and value were one buffer
  bool bufferNull = false;         // DeviceControl: no output buffer
  bool bytesReturnedZero = false;  // DeviceControl: the bytes-returned variable was preset to 0
  std::thread::id thread;
  std::chrono::steady_clock::time_point at;
};

}  // namespace fakes
