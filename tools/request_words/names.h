// Names for what crosses the plug-in's boundaries, as the tools' traces and the simulator's scenario
// files spell them: roads, pin directions, property sets, properties, support values, results and byte
// strings.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/driver_request/road.h"

namespace tools {

// The property a request names, on either road.
enum class Property {
  Prop0,
  Prop1,
  DiSEqC,
  RemoteCode,
  RemoteControl,
  FilterDiSEqC,
  FilterMac,
  FilterDeviceId,
  FilterRemote,
};
inline constexpr int kPinPropertyCount = 5;  // Prop0 .. RemoteControl, in property-number order

const char* RoadName(Road road);  // "pin-a", "pin-b", "filter"
std::optional<Road> RoadFromName(const std::string& name);

std::optional<Road> PinRoadOf(const GUID& set);            // the pin road of a TunerExt set
std::string SetName(const GUID& set);                      // KSPROPSETID_* or the GUID in braces
std::optional<GUID> SetFromName(const std::string& name);  // either form of SetName
std::string GuidText(const GUID& guid);

const char* PropertyName(Property property);  // TUNEREXT_* or KSPROPSETID_Filter*
std::optional<Property> PropertyFromName(const std::string& name);
std::optional<Property> PinProperty(DWORD id);
std::optional<Property> FilterProperty(const GUID& set);
// "KSPROPSETID_TunerExtA:TUNEREXT_DISEQC", or the number of a property the sets do not have.
std::string PinPropertyName(const GUID& set, DWORD id);

const char* PinDirectionName(PIN_DIRECTION direction);  // "input", "output"
std::optional<PIN_DIRECTION> PinDirectionFromName(const std::string& name);

std::string SupportName(DWORD support);  // "get", "set", "get+set", "none"
std::optional<DWORD> SupportFromName(const std::string& name);

std::string ResultName(HRESULT result);                          // S_OK, E_FAIL, ... or 0x........
std::optional<HRESULT> ResultFromName(const std::string& name);  // either form of ResultName
std::string Hex(const std::uint8_t* bytes, std::size_t length);  // "E0 10 38 F0"
std::string Hex(const std::vector<std::uint8_t>& bytes);
std::string Hex32(std::uint32_t value);          // "0x00000009"
std::string MacText(const std::uint8_t* bytes);  // "00:18:BD:5A:18:4D", six bytes

}  // namespace tools
