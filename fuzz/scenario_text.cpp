// A built scenario written as a scenario file, for a person to replay a finding with bdaext-sim: the
// reader's own names and keys, and only what differs from what the reader would assume.
#include <nlohmann/json.hpp>

#include "simulation_input.h"
#include "tools/request_words/names.h"

namespace fuzz {
namespace {

using nlohmann::json;
using scenario::Action;
using scenario::PinConfig;
using scenario::RemoteReport;
using scenario::Scenario;

json Properties(const std::vector<tools::Property>& properties) {
  json names = json::array();
  for (const tools::Property property : properties) names.push_back(tools::PropertyName(property));
  return names;
}

// Direction and set are written for each pin, a pin without a set as "none"; the other keys appear
// only where the pin departs from DefaultPin for its set.
json Pin(const PinConfig& pin) {
  json written = {{"direction", tools::PinDirectionName(pin.direction)},
                  {"set", pin.set ? tools::RoadName(*pin.set) : "none"}};
  if (pin.query != PinConfig::Query::Gives) written["queryInterface"] = scenario::QueryName(pin.query);
  const PinConfig usual = scenario::DefaultPin(pin.set);
  for (int id = 0; id < tools::kPinPropertyCount; ++id) {
    if (pin.support[id] == usual.support[id]) continue;
    // The "support" object comes into being with the first differing property, so a pin with the
    // usual support has no such key. The dereference relies on each id below kPinPropertyCount
    // naming a property.
    written["support"][tools::PropertyName(*tools::PinProperty(static_cast<DWORD>(id)))] =
        tools::SupportName(pin.support[id]);
  }
  return written;
}

json Device(const Scenario& scenario) {
  json device = {{"road", tools::RoadName(scenario.road)}};
  // The pins are compared as written, so only a difference that Pin would put in the file counts.
  // A single pin of the road's own set with nothing changed is left out; two such pins are both
  // listed.
  const bool usualPin = scenario.road != tools::Road::Filter && scenario.pins.size() == 1 &&
                        Pin(scenario.pins.front()) == Pin(scenario::DefaultPin(scenario.road));
  if (!usualPin && !scenario.pins.empty()) {
    for (const PinConfig& pin : scenario.pins) device["pins"].push_back(Pin(pin));
  }
  const scenario::Faults& faults = scenario.faults;
  if (!faults.reject.empty()) device["faults"]["reject"] = Properties(faults.reject);
  if (faults.failEvery > 0) device["faults"]["failEvery"] = faults.failEvery;
  if (!faults.failOnly.empty()) device["faults"]["failOnly"] = Properties(faults.failOnly);
  return device;
}

json Remote(const Scenario& scenario) {
  // Starting from an object makes a remote with nothing to tell come out as {} rather than null.
  json remote = json::object();
  for (const RemoteReport& report : scenario.remote.polls) {
    remote["polls"].push_back(report.kind == RemoteReport::Kind::Code ? json(report.code)
                                                                      : json(scenario::ReportName(report.kind)));
  }
  for (const scenario::RemotePress& press : scenario.remote.presses) {
    remote["presses"].push_back({{"time", press.timeMs}, {"code", press.code}, {"heldMs", press.heldMs}});
  }
  // The held and no-key defaults depend on the road, so they are taken from a blank scenario given
  // the same road.
  Scenario usual;
  usual.road = scenario.road;
  scenario::SetRoadDefaults(usual);
  if (scenario.remote.heldValue != usual.remote.heldValue && scenario.remote.heldValue) {
    remote["held"] = *scenario.remote.heldValue;
  }
  if (scenario.remote.noKeyValue != usual.remote.noKeyValue) remote["noKey"] = scenario.remote.noKeyValue;
  return remote;
}

json ActionText(const Action& action) {
  json written = {{"do", scenario::ActionName(action.kind)}};
  if (action.onCommand.empty()) {
    written["time"] = action.timeMs;
  } else {
    written["onCommand"] = action.onCommand;
  }
  if (action.kind != Action::Kind::DiSEqC) return written;
  written["bytes"] = action.bytes;
  // Twelve bytes with length 12 need no key; twelve bytes with length 14 or -2 do.
  if (action.length != static_cast<std::int32_t>(action.bytes.size())) written["length"] = action.length;
  if (action.count != 1) written["count"] = action.count;
  if (action.pauseMs != 0) written["pauseMs"] = action.pauseMs;
  return written;
}

}  // namespace

std::string ScenarioText(const Scenario& scenario) {
  json host = {{"actions", json::array()}};
  if (!scenario.callback) host["callback"] = false;
  for (const Action& action : scenario.actions) host["actions"].push_back(ActionText(action));
  // Both kinds share one array: "time" or "onCommand" in each entry tells them apart, and each
  // list keeps its own order.
  for (const Action& action : scenario.onCommand) host["actions"].push_back(ActionText(action));
  const json file = {{"device", Device(scenario)}, {"remote", Remote(scenario)}, {"host", host}};
  // Object keys are kept sorted, so equal scenarios give equal text, which lets Show compare a
  // replayed file as a string.
  return file.dump();
}

}  // namespace fuzz
