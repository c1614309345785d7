// The devices the plug-in accepts on the filter road: by MAC address (the vendor's prefix and two
// ranges of serials), or by vendor, product and variant.
#pragma once

#include <cstdint>

#include "device/property_sets.h"

namespace bdaext {

inline constexpr std::uint8_t kAcceptedMacPrefix[3] = {0x00, 0x18, 0xBD};

struct MacSerialRange {
  std::uint32_t first;
  std::uint32_t last;  // inclusive
};
inline constexpr MacSerialRange kAcceptedMacSerials[] = {
    {0x5A184D, 0x5A1857},
    {0x5ADB9D, 0x5ADB9D + 0x61A8},
};

inline constexpr std::uint32_t kAcceptedVendorId = 0x9022;
inline constexpr std::uint32_t kAcceptedProductId = 0xD650;
inline constexpr std::uint8_t kAcceptedVariant = 2;

bool IsAcceptedMac(const FilterMacAddress& mac);
bool IsAcceptedIdentity(const FilterDeviceIdentity& identity);

}  // namespace bdaext
