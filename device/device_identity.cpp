// Which filter-road devices are the vendor's.
#include "device/device_identity.h"

namespace bdaext {

bool IsAcceptedMac(const FilterMacAddress& mac) {
  for (std::size_t i = 0; i < sizeof(kAcceptedMacPrefix); ++i) {
    if (mac.bytes[i] != kAcceptedMacPrefix[i]) return false;
  }
  // Bytes 3 to 5 are one serial number, most significant byte first.
  const std::uint32_t serial = (std::uint32_t{mac.bytes[3]} << 16) | (std::uint32_t{mac.bytes[4]} << 8) | mac.bytes[5];
  for (const MacSerialRange& range : kAcceptedMacSerials) {
    if (serial >= range.first && serial <= range.last) return true;
  }
  return false;
}

bool IsAcceptedIdentity(const FilterDeviceIdentity& identity) {
  return identity.vendorId == kAcceptedVendorId && identity.productId == kAcceptedProductId &&
         identity.variant == kAcceptedVariant;
}

}  // namespace bdaext
