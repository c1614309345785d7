// The filter road's requests: KsSynchronousDeviceControl with IOCTL_KS_PROPERTY on the filter's
// handle. The driver's result is not what tells a reply apart: each caller presets the output and
// judges only the bytes it finds there afterwards.
#pragma once

#include <platform/platform.h>

#include "device/property_sets.h"

namespace bdaext {

// Sends the 24-byte read request for `set` and lets the driver fill `output`.
HRESULT IssueFilterRead(HANDLE device, REFGUID set, void* output, ULONG outputLength);

// The MAC address and the identity, all zero when the driver does not answer.
FilterMacAddress ReadFilterMac(HANDLE device);
FilterDeviceIdentity ReadFilterIdentity(HANDLE device);

}  // namespace bdaext
