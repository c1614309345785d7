/*
 * Spells a request's kind and place as text from one table, whose rows hold the JSON name and the
 * trace's verb of each kind. RowOf serves both forward lookups, which give "?" for a kind without
 * a row; the way back scans the JSON names alone. RequestKindText joins these words with the names
 * of sets and properties.
 */
#include "tools/request_words/request_names.h"

#include "tools/request_words/names.h"

namespace tools {
namespace {

using Kind = DriverRequest::Kind;

struct KindRow {
  Kind kind;
  const char* name;  // the JSON's
  const char* verb;  // the trace's
};
constexpr KindRow kKinds[] = {{Kind::QuerySupported, "querySupported", "QuerySupported"},
                              {Kind::Set, "set", "Set"},
                              {Kind::Get, "get", "Get"},
                              {Kind::DeviceControl, "deviceControl", "DeviceControl"}};

const KindRow* RowOf(Kind kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

}  // namespace

const char* RequestKindName(Kind kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->name : "?";
}

// Matches exactly, case included: "set" gives Set, while the trace's "Set" gives nullopt.
std::optional<Kind> RequestKindFromName(const std::string& name) {
  for (const KindRow& row : kKinds) {
    if (name == row.name) return row.kind;
  }
  return std::nullopt;
}

const char* RequestVerb(Kind kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->verb : "?";
}

std::string PinText(int pin) {
  // Tested before the sign, so that the filter's marker would keep its word even if negative.
  if (pin == kOnFilter) return "filter";
  if (pin < 0) return "pin ?";
  return "pin " + std::to_string(pin);
}

std::string RequestKindText(const DriverRequest& request) {
  if (request.kind == Kind::DeviceControl) return "filter " + SetName(request.set);
  return PinText(request.pin) + " " + RequestVerb(request.kind) + " " + PinPropertyName(request.set, request.id);
}

}  // namespace tools
