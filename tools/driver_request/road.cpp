/*
 * Maps a road to its TunerExt set: PinB to TunerExtB, any other, Filter included, to TunerExtA.
 */
#include "tools/driver_request/road.h"

#include "device/property_sets.h"

namespace tools {

const GUID& RoadSet(Road road) {
  return road == Road::PinB ? bdaext::KSPROPSETID_TunerExtB : bdaext::KSPROPSETID_TunerExtA;
}

}  // namespace tools
