#include "tools/driver_request/road.h"

#include "device/property_sets.h"

namespace tools {

const GUID& RoadSet(Road road) {
  return road == Road::PinB ? bdaext::KSPROPSETID_TunerExtB : bdaext::KSPROPSETID_TunerExtA;
}

std::optional<Road> PinRoadOf(const GUID& set) {
  if (set == bdaext::KSPROPSETID_TunerExtA) return Road::PinA;
  if (set == bdaext::KSPROPSETID_TunerExtB) return Road::PinB;
  return std::nullopt;
}

}  // namespace tools
