// What the driver must receive for a DiSEqC transmission, built from the documented offsets, and a
// host record with recognisable bytes in every place the plug-in must leave alone. Shared by the
// native and the Wine suites.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "device/property_sets.h"
#include "fakes/bytes.h"
#include "plugin/host_interface.h"
#include "tools/driver_request/road.h"

namespace diseqc_cases {

inline constexpr std::uint8_t kHostByte = 0xA5;

// On the pin road the 160-byte value (message, length at 151, last-transmission word at 152), on the
// filter road the 276-byte input (set, message at 16, length at 272).
inline fakes::Bytes ExpectedRaw(tools::Road road, const fakes::Bytes& message, bool last) {
  if (road == tools::Road::Filter) {
    fakes::Bytes raw = fakes::GuidBytes(bdaext::KSPROPSETID_FilterDiSEqC);
    raw.resize(276, 0);
    std::copy(message.begin(), message.end(), raw.begin() + 16);
    raw[272] = static_cast<std::uint8_t>(message.size());
    return raw;
  }
  fakes::Bytes raw(160, 0);
  std::copy(message.begin(), message.end(), raw.begin());
  raw[151] = static_cast<std::uint8_t>(message.size());
  raw[152] = last ? 1 : 0;
  return raw;
}

inline bdaext::DiSEqCCommand MakeCommand(const fakes::Bytes& message, std::int32_t count, std::int32_t pauseMs) {
  bdaext::DiSEqCCommand command{};
  std::memset(&command, kHostByte, sizeof(command));
  std::memcpy(command.message, message.data(), std::min<std::size_t>(message.size(), 12));
  command.length = static_cast<std::int32_t>(message.size());
  command.count = count;
  command.pauseMs = pauseMs;
  return command;
}

// True when the offsets that belong to the host (0 to 3 and 20 to 63) still hold what MakeCommand put there.
inline bool HostBytesUntouched(const bdaext::DiSEqCCommand& command) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(&command);
  for (int i = 0; i < 64; ++i) {
    if ((i < 4 || i >= 20) && bytes[i] != kHostByte) return false;
  }
  return true;
}

}  // namespace diseqc_cases
