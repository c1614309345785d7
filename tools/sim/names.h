// Names for what crosses the plug-in's boundaries, as the trace and the scenario file spell them:
// roads, property sets, properties, results and byte strings.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "scenario.h"

namespace sim {

const char* RoadName(Road road);  // "pin-a", "pin-b", "filter"
std::optional<Road> RoadFromName(const std::string& name);

const GUID& RoadSet(Road road);        // the TunerExt set of a pin road
std::string SetName(const GUID& set);  // KSPROPSETID_* or the GUID in braces
std::string GuidText(const GUID& guid);

const char* PropertyName(Property property);  // TUNEREXT_* or KSPROPSETID_Filter*
std::optional<Property> PropertyFromName(const std::string& name);
std::optional<Property> PinProperty(DWORD id);
std::optional<Property> FilterProperty(const GUID& set);

std::string SupportName(DWORD support);  // "get", "set", "get+set", "none"
std::optional<DWORD> SupportFromName(const std::string& name);

std::string ResultName(HRESULT result);                          // S_OK, E_FAIL, ... or 0x........
std::string Hex(const std::uint8_t* bytes, std::size_t length);  // "E0 10 38 F0"
std::string Hex32(std::uint32_t value);                          // "0x00000009"

}  // namespace sim
