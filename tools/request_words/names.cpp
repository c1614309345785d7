// The name tables behind names.h: one row per value, read both ways.
#include "tools/request_words/names.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>

#include "device/property_sets.h"
#include "tools/diseqc_words/diseqc_words.h"

namespace tools {
namespace {

constexpr std::pair<Road, const char*> kRoadNames[] = {
    {Road::PinA, "pin-a"}, {Road::PinB, "pin-b"}, {Road::Filter, "filter"}};

struct SetRow {
  const GUID* set;
  const char* name;
};
const SetRow kSets[] = {
    {&bdaext::KSPROPSETID_TunerExtA, "KSPROPSETID_TunerExtA"},
    {&bdaext::KSPROPSETID_TunerExtB, "KSPROPSETID_TunerExtB"},
    {&bdaext::KSPROPSETID_FilterDiSEqC, "KSPROPSETID_FilterDiSEqC"},
    {&bdaext::KSPROPSETID_FilterMac, "KSPROPSETID_FilterMac"},
    {&bdaext::KSPROPSETID_FilterDeviceId, "KSPROPSETID_FilterDeviceId"},
    {&bdaext::KSPROPSETID_FilterRemote, "KSPROPSETID_FilterRemote"},
};

struct PropertyRow {
  Property property;
  const char* name;
};
constexpr PropertyRow kProperties[] = {
    {Property::Prop0, "TUNEREXT_PROP0"},
    {Property::Prop1, "TUNEREXT_PROP1"},
    {Property::DiSEqC, "TUNEREXT_DISEQC"},
    {Property::RemoteCode, "TUNEREXT_REMOTE_CODE"},
    {Property::RemoteControl, "TUNEREXT_REMOTE_CONTROL"},
    {Property::FilterDiSEqC, "KSPROPSETID_FilterDiSEqC"},
    {Property::FilterMac, "KSPROPSETID_FilterMac"},
    {Property::FilterDeviceId, "KSPROPSETID_FilterDeviceId"},
    {Property::FilterRemote, "KSPROPSETID_FilterRemote"},
};

struct SupportRow {
  DWORD support;
  const char* name;
};
constexpr SupportRow kSupports[] = {{0, "none"},
                                    {KSPROPERTY_SUPPORT_GET, "get"},
                                    {KSPROPERTY_SUPPORT_SET, "set"},
                                    {KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET, "get+set"}};

struct ResultRow {
  HRESULT result;
  const char* name;
};
// A Win32 error as a kernel-streaming proxy reports it: HRESULT_FROM_WIN32.
constexpr HRESULT FromWin32(std::uint32_t error) { return static_cast<HRESULT>(0x80070000U | error); }
constexpr ResultRow kResults[] = {
    {S_OK, "S_OK"},
    {S_FALSE, "S_FALSE"},
    {E_NOTIMPL, "E_NOTIMPL"},
    {E_NOINTERFACE, "E_NOINTERFACE"},
    {E_POINTER, "E_POINTER"},
    {E_FAIL, "E_FAIL"},
    {E_INVALIDARG, "E_INVALIDARG"},
    {E_HANDLE, "E_HANDLE"},
    {E_OUTOFMEMORY, "E_OUTOFMEMORY"},
    {static_cast<HRESULT>(0x8000FFFFU), "E_UNEXPECTED"},
    // What drivers answer through the proxy for requests they do not take.
    {FromWin32(1), "ERROR_INVALID_FUNCTION"},
    {FromWin32(31), "ERROR_GEN_FAILURE"},
    {FromWin32(50), "ERROR_NOT_SUPPORTED"},
    {FromWin32(122), "ERROR_INSUFFICIENT_BUFFER"},
    {FromWin32(234), "ERROR_MORE_DATA"},
    {FromWin32(1167), "ERROR_DEVICE_NOT_CONNECTED"},
    {FromWin32(1168), "ERROR_NOT_FOUND"},
    {FromWin32(1170), "ERROR_SET_NOT_FOUND"},
};

std::string ToUpper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

}  // namespace

const char* RoadName(Road road) {
  for (const auto& [value, name] : kRoadNames) {
    if (value == road) return name;
  }
  return "?";
}

std::optional<Road> RoadFromName(const std::string& name) {
  for (const auto& [value, valueName] : kRoadNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}

std::optional<Road> PinRoadOf(const GUID& set) {
  if (set == bdaext::KSPROPSETID_TunerExtA) return Road::PinA;
  if (set == bdaext::KSPROPSETID_TunerExtB) return Road::PinB;
  return std::nullopt;
}

std::string GuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof(text), "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                static_cast<unsigned>(guid.Data1), guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2],
                guid.Data4[3], guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

std::string SetName(const GUID& set) {
  for (const SetRow& row : kSets) {
    if (*row.set == set) return row.name;
  }
  return GuidText(set);
}

std::optional<GUID> SetFromName(const std::string& name) {
  for (const SetRow& row : kSets) {
    if (name == row.name) return *row.set;
  }
  unsigned data1 = 0, data2 = 0, data3 = 0, data4[8] = {};
  if (std::sscanf(name.c_str(), "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}", &data1, &data2, &data3, &data4[0], &data4[1],
                  &data4[2], &data4[3], &data4[4], &data4[5], &data4[6], &data4[7]) != 11) {
    return std::nullopt;
  }
  GUID guid{};
  guid.Data1 = data1;
  guid.Data2 = static_cast<decltype(guid.Data2)>(data2);
  guid.Data3 = static_cast<decltype(guid.Data3)>(data3);
  for (int i = 0; i < 8; ++i) guid.Data4[i] = static_cast<std::uint8_t>(data4[i]);
  // sscanf takes signs and short fields too: only the form GuidText writes is a GUID.
  if (GuidText(guid) != name && GuidText(guid) != ToUpper(name)) return std::nullopt;
  return guid;
}

const char* PropertyName(Property property) {
  for (const PropertyRow& row : kProperties) {
    if (row.property == property) return row.name;
  }
  return "?";
}

std::optional<Property> PropertyFromName(const std::string& name) {
  for (const PropertyRow& row : kProperties) {
    if (name == row.name) return row.property;
  }
  return std::nullopt;
}

std::optional<Property> PinProperty(DWORD id) {
  if (id >= static_cast<DWORD>(kPinPropertyCount)) return std::nullopt;
  return kProperties[id].property;
}

std::optional<Property> FilterProperty(const GUID& set) {
  if (set == bdaext::KSPROPSETID_FilterDiSEqC) return Property::FilterDiSEqC;
  if (set == bdaext::KSPROPSETID_FilterMac) return Property::FilterMac;
  if (set == bdaext::KSPROPSETID_FilterDeviceId) return Property::FilterDeviceId;
  if (set == bdaext::KSPROPSETID_FilterRemote) return Property::FilterRemote;
  return std::nullopt;
}

std::string PinPropertyName(const GUID& set, DWORD id) {
  std::optional<Property> property = PinProperty(id);
  return SetName(set) + ":" + (property ? PropertyName(*property) : std::to_string(id));
}

std::string SupportName(DWORD support) {
  for (const SupportRow& row : kSupports) {
    if (row.support == support) return row.name;
  }
  return Hex32(support);
}

std::optional<DWORD> SupportFromName(const std::string& name) {
  for (const SupportRow& row : kSupports) {
    if (name == row.name) return row.support;
  }
  return std::nullopt;
}

std::string ResultName(HRESULT result) {
  for (const ResultRow& row : kResults) {
    if (row.result == result) return row.name;
  }
  return Hex32(static_cast<std::uint32_t>(result));
}

std::optional<HRESULT> ResultFromName(const std::string& name) {
  for (const ResultRow& row : kResults) {
    if (name == row.name) return row.result;
  }
  if (name.size() != 10 || name.rfind("0x", 0) != 0 ||
      name.find_first_not_of("0123456789abcdefABCDEF", 2) != std::string::npos) {
    return std::nullopt;
  }
  return static_cast<HRESULT>(static_cast<std::uint32_t>(std::stoul(name.substr(2), nullptr, 16)));
}

const char* PinDirectionName(PIN_DIRECTION direction) { return direction == PINDIR_INPUT ? "input" : "output"; }

std::optional<PIN_DIRECTION> PinDirectionFromName(const std::string& name) {
  if (name == PinDirectionName(PINDIR_INPUT)) return PINDIR_INPUT;
  if (name == PinDirectionName(PINDIR_OUTPUT)) return PINDIR_OUTPUT;
  return std::nullopt;
}

std::string Hex(const std::uint8_t* bytes, std::size_t length) { return tools::HexBytes(bytes, length); }

std::string Hex(const std::vector<std::uint8_t>& bytes) { return Hex(bytes.data(), bytes.size()); }

std::string Hex32(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof(text), "0x%08X", static_cast<unsigned>(value));
  return text;
}

std::string MacText(const std::uint8_t* bytes) {
  std::string mac = Hex(bytes, bdaext::kFilterMacLength);
  std::replace(mac.begin(), mac.end(), ' ', ':');
  return mac;
}

}  // namespace tools
