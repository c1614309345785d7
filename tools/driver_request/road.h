// The road a request takes to the vendor's driver: a pin's IKsPropertySet with one of the two
// TunerExt sets, or the filter's kernel handle. The one type of it for the tools, the fakes, the
// benchmarks and the tests (the plug-in names what it detected by its own DeviceKind).
#pragma once

#include <platform/platform.h>

namespace tools {

enum class Road { PinA, PinB, Filter };
inline constexpr Road kRoads[] = {Road::PinA, Road::PinB, Road::Filter};

// The TunerExt set of a pin road, which the fakes and the tuners answer (the set read back into its
// road is tools/request_words' PinRoadOf).
const GUID& RoadSet(Road road);

}  // namespace tools
