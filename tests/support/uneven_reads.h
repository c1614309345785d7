// A remote that reads unevenly: the reports of a tuner whose driver answers some polls in full, some
// short (success with fewer bytes than the buffer) and some not at all, on each road, for the
// probe's recordings made in the test process and by the registered fake tuners alike.
#pragma once

#include <vector>

#include "device/property_sets.h"
#include "fake_property_set.h"
#include "tools/driver_request/road.h"

namespace fakes {

using tools::Road;

inline constexpr std::uint32_t kVolumeUpKey = 0x09;  // "VOL+"
inline constexpr std::uint32_t kOkKey = 0x1F;        // "OK"

inline std::vector<RemoteReport> UnevenReads(Road road) {
  const HRESULT failed = E_FAIL;
  if (road == Road::Filter) {
    // A 4-byte reply: a key; two bytes of the next key over the plug-in's preset 0x000000FF; a failed
    // read and an empty one, which leave the preset (no key); then no key.
    return {{S_OK, kVolumeUpKey},
            {S_OK, kOkKey, 2},
            {failed, kVolumeUpKey},
            {S_OK, kOkKey, 0},
            {S_OK, static_cast<std::uint32_t>(bdaext::kFilterRemoteNoKey)}};
  }
  // An 8-byte value with the code in its second word: a key; a read of the first word only, which
  // leaves the last key's code in the buffer; a failed read; an empty read; another key; no key.
  return {{S_OK, kVolumeUpKey}, {S_OK, bdaext::kTunerExtNoKey, 4}, {failed, kOkKey}, {S_OK, kOkKey, 0},
          {S_OK, kOkKey},       {S_OK, bdaext::kTunerExtNoKey}};
}

}  // namespace fakes
