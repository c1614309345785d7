// Reading a scenario: every field is checked for its type and range, unknown keys are refused, and
// each error names the field by its path ("device.pins[0].direction") with the reason.
#include "tools/scenario/scenario.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <sstream>

#include "device/property_sets.h"
#include "tools/recording/json_field.h"
#include "tools/scenario/scenario_reading.h"

namespace sim {

using nlohmann::json;
using tools::Field;

using reading::ReadDevice;
using reading::ReadHost;
using reading::ReadRecorded;
using reading::ReadRemote;

Scenario ParseScenario(const std::string& text) {
  const json document = tools::ParseJsonDocument(text);
  const Field root(document, "");
  Scenario scenario;
  if (root.value().is_object() && root.Has("version")) {
    ReadRecorded(root, scenario);
    PlanEnd(scenario);
    return scenario;
  }
  root.Object({"description", "device", "remote", "host"});
  if (root.Has("description")) scenario.description = root["description"].String();
  if (!root.Has("device")) root.Fail("missing key \"device\"");
  ReadDevice(root["device"], scenario);
  SetRoadDefaults(scenario);
  if (root.Has("remote")) ReadRemote(root["remote"], scenario);
  if (root.Has("host")) ReadHost(root["host"], scenario);
  PlanEnd(scenario);
  return scenario;
}

void SetRoadDefaults(Scenario& scenario) {
  const bool filter = scenario.road == Road::Filter;
  if (!filter) scenario.remote.heldValue = bdaext::kTunerExtKeyHeld;
  scenario.remote.noKeyValue = filter ? bdaext::kFilterRemoteNoKey : bdaext::kTunerExtNoKey;
}

Scenario LoadScenario(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScenarioError("", "cannot be read");
  std::ostringstream text;
  text << file.rdbuf();
  return ParseScenario(text.str());
}

}  // namespace sim
