// Reading a scenario's "device": the road, the pins in enumeration order with their sets and
// support, the MAC and identity the filter driver answers, and the driver's faults.
#include <sstream>

#include "device/property_sets.h"
#include "tools/request_words/names.h"
#include "tools/scenario/scenario_reading.h"

namespace scenario {

// Every support entry comes from the required-support table, even for a plain pin. PinConfig gives
// the array no initial values, so the table must name each property number below
// kPinPropertyCount, and none beyond it.
PinConfig DefaultPin(std::optional<Road> set) {
  PinConfig pin;
  pin.set = set;
  for (const bdaext::RequiredSupport& required : bdaext::kTunerExtRequiredSupport) {
    pin.support[required.id] = required.support;
  }
  return pin;
}

namespace reading {
namespace {

using tools::Field;
using tools::PinProperty;
using tools::PropertyFromName;
using tools::PropertyName;
using tools::RoadFromName;
using tools::SupportFromName;

// Settles the set first, builds the default pin from it, then overwrites only what the file names.
// A key left out therefore keeps the default.
PinConfig ReadPin(const Field& field, Road road) {
  field.Object({"direction", "set", "support", "queryInterface"});
  std::optional<Road> set;
  // On a pin road the pin answers that road's set unless the file says otherwise; on the filter
  // road it starts as a plain pin.
  if (road != Road::Filter) set = road;
  if (field.Has("set")) {
    const std::string name = field["set"].String();
    const std::optional<Road> named = RoadFromName(name);
    if (name == "none") {
      set.reset();
    } else if (named && *named != Road::Filter) {
      set = named;
    } else {
      field["set"].Fail("unknown set " + tools::QuotedText(name) + " (pin-a, pin-b or none)");
    }
  }
  PinConfig pin = DefaultPin(set);
  if (field.Has("direction")) pin.direction = field["direction"].Named(&tools::PinDirectionFromName, "direction");
  if (field.Has("queryInterface")) {
    pin.query = field["queryInterface"].Named(&QueryFromName,
                                              "answer to QueryInterface (gives, refuses, refuses-leaving-pointer)");
  }
  if (field.Has("support")) {
    const Field support = field["support"];
    support.Object(
        {"TUNEREXT_PROP0", "TUNEREXT_PROP1", "TUNEREXT_DISEQC", "TUNEREXT_REMOTE_CODE", "TUNEREXT_REMOTE_CONTROL"});
    // Goes by property number, so a property the file leaves out keeps its default support. The
    // names PropertyName gives must be among the keys allowed above, or the file could not set
    // them.
    for (int id = 0; id < kPinPropertyCount; ++id) {
      const char* name = PropertyName(*PinProperty(static_cast<DWORD>(id)));
      if (support.Has(name))
        pin.support[id] = support[name].Named(&SupportFromName, "support (get, set, get+set, none)");
    }
  }
  return pin;
}

std::vector<std::uint8_t> ReadMac(const Field& field) {
  const std::string text = field.String();
  std::vector<std::uint8_t> mac;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ':')) {
    // Exactly two hexadecimal digits also keeps out the signs, spaces and "0x" that stoul would
    // accept, and keeps the value within a byte: "5A" becomes 90, while "5" and the empty part in
    // "00::18" are refused.
    if (part.size() != 2 || part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      field.Fail("expected six hexadecimal bytes such as \"00:18:BD:5A:18:4D\", found " + tools::QuotedText(text));
    }
    mac.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
  }
  // Catches too few or too many parts; an empty string yields no part and ends here.
  if (mac.size() != bdaext::kFilterMacLength) {
    field.Fail("expected six hexadecimal bytes such as \"00:18:BD:5A:18:4D\", found " + tools::QuotedText(text));
  }
  return mac;
}

// Keeps the file's order and any duplicates; an empty array gives an empty list, which for
// failOnly means the same as leaving the key out.
std::vector<Property> ReadProperties(const Field& field) {
  std::vector<Property> properties;
  for (const Field& item : field.Array()) properties.push_back(item.Named(&PropertyFromName, "property"));
  return properties;
}

}  // namespace

void ReadDevice(const Field& field, Scenario& scenario) {
  field.Object({"road", "pins", "mac", "identity", "faults"});
  if (!field.Has("road")) field.Fail("missing key \"road\" (pin-a, pin-b or filter)");
  // Read before the pins, whose default set depends on it.
  scenario.road = field["road"].Named(&RoadFromName, "road (pin-a, pin-b or filter)");
  // An empty "pins" array is not the same as none given: it leaves a pin-road device without pins,
  // where omitting the key gives it one default pin.
  if (field.Has("pins")) {
    for (const Field& pin : field["pins"].Array()) scenario.pins.push_back(ReadPin(pin, scenario.road));
  } else if (scenario.road != Road::Filter) {
    scenario.pins.push_back(DefaultPin(scenario.road));
  }
  if (field.Has("mac")) scenario.mac = ReadMac(field["mac"]);
  if (field.Has("identity")) {
    const Field identity = field["identity"];
    identity.Object({"vendor", "product", "variant"});
    // An identity is given whole or not at all, so no part of it is ever filled in by default.
    for (const char* key : {"vendor", "product", "variant"}) {
      if (!identity.Has(key)) identity.Fail("missing key \"" + std::string(key) + "\"");
    }
    // The ranges match the fields' widths, so the casts lose nothing: a variant of 255 fits, 256
    // is refused.
    scenario.identity = Scenario::Identity{static_cast<std::uint32_t>(identity["vendor"].Integer(0, 0xFFFFFFFF)),
                                           static_cast<std::uint32_t>(identity["product"].Integer(0, 0xFFFFFFFF)),
                                           static_cast<std::uint8_t>(identity["variant"].Integer(0, 0xFF))};
  }
  if (field.Has("faults")) {
    const Field faults = field["faults"];
    faults.Object({"reject", "failEvery", "failOnly"});
    if (faults.Has("reject")) scenario.faults.reject = ReadProperties(faults["reject"]);
    // Starts at 1, which fails every counted request; switching the fault off is done by leaving
    // the key out, which keeps the 0.
    if (faults.Has("failEvery"))
      scenario.faults.failEvery = static_cast<int>(faults["failEvery"].Integer(1, kLargestFailEvery));
    if (faults.Has("failOnly")) scenario.faults.failOnly = ReadProperties(faults["failOnly"]);
  }
}

}  // namespace reading
}  // namespace scenario
