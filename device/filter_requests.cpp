// The filter road's read requests.
#include "device/filter_requests.h"

namespace bdaext {

// Issues the filter road's reads as property requests with id and flags zero; the MAC and identity
// readers hand back whatever the output holds afterwards.
HRESULT IssueFilterRead(HANDLE device, REFGUID set, void* output, ULONG outputLength) {
  FilterRequestHeader request = {set, 0, 0};
  ULONG bytesReturned = 0;  // never read: the driver's count is not trusted
  return KsSynchronousDeviceControl(device, IOCTL_KS_PROPERTY, &request, sizeof(request), output, outputLength,
                                    &bytesReturned);
}

FilterMacAddress ReadFilterMac(HANDLE device) {
  // Zeroed first because the request's result is dropped: without it, an unanswered read would
  // return indeterminate bytes.
  FilterMacAddress mac = {};
  IssueFilterRead(device, KSPROPSETID_FilterMac, &mac, sizeof(mac));
  return mac;
}

FilterDeviceIdentity ReadFilterIdentity(HANDLE device) {
  FilterDeviceIdentity identity = {};
  IssueFilterRead(device, KSPROPSETID_FilterDeviceId, &identity, sizeof(identity));
  return identity;
}

}  // namespace bdaext
