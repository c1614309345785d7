// An enum's names as one table of (value, name) rows, from which both directions come: the name a
// file or a trace spells a value by, and the value a reader takes back from that name. A value
// missing from its table reads as "?", a name missing as none.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <utility>

namespace tools {

template <class Enum, std::size_t N>
constexpr const char* NameIn(const std::pair<Enum, const char*> (&table)[N], Enum value) {
  for (const auto& [rowValue, name] : table) {
    if (rowValue == value) return name;
  }
  return "?";
}

template <class Enum, std::size_t N>
std::optional<Enum> ValueIn(const std::pair<Enum, const char*> (&table)[N], const std::string& name) {
  for (const auto& [value, rowName] : table) {
    if (name == rowName) return value;
  }
  return std::nullopt;
}

}  // namespace tools
