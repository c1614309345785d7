// Reading a scenario: every field is checked for its type and range, unknown keys are refused, and
// each error names the field by its path ("device.pins[0].direction") with the reason.
#include "tools/scenario/scenario.h"

#include <nlohmann/json.hpp>

#include <istream>

#include "device/property_sets.h"
#include "tools/command_line/exit_codes.h"
#include "tools/command_line/tool_error.h"
#include "tools/files/input_file.h"
#include "tools/recording/json_document.h"
#include "tools/recording/json_field.h"
#include "tools/recording/recording_json.h"
#include "tools/scenario/scenario_reading.h"

namespace scenario {

using nlohmann::json;
using tools::Field;

using reading::ReadDevice;
using reading::ReadHost;
using reading::ReadRecorded;
using reading::ReadRemote;

namespace {

// The document's long arrays are read item by item as it is parsed: a recording's events, a
// scenario's actions. Only the one the document has is used (a recording refuses "host").
template <class Text>
Scenario Parse(Text& text) {
  tools::RecordedEventsReader events;
  reading::ActionsReader actions;
  const json document = tools::ParseJsonDocument(text, {&events, &actions});
  const Field root(document, "");
  Scenario scenario;
  if (tools::IsRecording(root)) {
    ReadRecorded(root, scenario, &events);
    PlanEnd(scenario);
    return scenario;
  }
  root.Object({"description", "device", "remote", "host"});
  if (root.Has("description")) scenario.description = root["description"].String();
  if (!root.Has("device")) root.Fail("missing key \"device\"");
  ReadDevice(root["device"], scenario);
  SetRoadDefaults(scenario);
  if (root.Has("remote")) ReadRemote(root["remote"], scenario);
  if (root.Has("host")) ReadHost(root["host"], scenario, &actions);
  PlanEnd(scenario);
  return scenario;
}

}  // namespace

Scenario ParseScenario(const std::string& text) { return Parse(text); }

void SetRoadDefaults(Scenario& scenario) {
  const bool filter = scenario.road == Road::Filter;
  if (!filter) scenario.remote.heldValue = bdaext::kTunerExtKeyHeld;
  scenario.remote.noKeyValue = filter ? bdaext::kFilterRemoteNoKey : bdaext::kTunerExtNoKey;
}

Scenario LoadScenario(const std::string& path) {
  tools::InputFile file(path);
  std::istream text(&file);
  try {
    return Parse(text);
  } catch (const ScenarioError& error) {
    // A file that is too large or cannot be read to its end says so first, whatever its text.
    file.ReadToEnd();
    throw tools::ToolError(tools::kExitBadInput,
                           path + ": " + (error.field().empty() ? "" : error.field() + ": ") + error.what());
  }
}

}  // namespace scenario
