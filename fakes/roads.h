// The three roads to the vendor's driver, as the tests name and build them.
#pragma once

#include <string>

#include "device/property_sets.h"

namespace fakes {

enum class Road { PinA, PinB, Filter };
inline constexpr Road kRoads[] = {Road::PinA, Road::PinB, Road::Filter};

inline std::string RoadName(Road road) {
  switch (road) {
    case Road::PinA:
      return "PinA";
    case Road::PinB:
      return "PinB";
    case Road::Filter:
      return "Filter";
  }
  return "?";
}

// The property set a pin-road tuner answers.
inline const GUID& PinSet(Road road) {
  return road == Road::PinB ? bdaext::KSPROPSETID_TunerExtB : bdaext::KSPROPSETID_TunerExtA;
}

}  // namespace fakes
