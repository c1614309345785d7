// Reading a scenario: every field is checked for its type and range, unknown keys are refused, and
// each error names the field by its path ("device.pins[0].direction") with the reason; the words its
// file spells a pin's answer, a poll and an action by.
#include "tools/scenario/scenario.h"

#include <nlohmann/json.hpp>

#include <istream>
#include <utility>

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

namespace {

using Query = PinConfig::Query;
constexpr std::pair<Query, const char*> kQueryNames[] = {
    {Query::Gives, "gives"}, {Query::Refuses, "refuses"}, {Query::RefusesLeavingPointer, "refuses-leaving-pointer"}};
constexpr std::pair<RemoteReport::Kind, const char*> kReportNames[] = {{RemoteReport::Kind::Held, "held"},
                                                                       {RemoteReport::Kind::None, "none"}};
using ActionKind = Action::Kind;
constexpr std::pair<ActionKind, const char*> kActionNames[] = {{ActionKind::DiSEqC, "diseqc"},
                                                               {ActionKind::GetInfo, "getInfo"},
                                                               {ActionKind::OfflineInfo, "offlineInfo"},
                                                               {ActionKind::Destroy, "destroy"}};

}  // namespace

const char* QueryName(Query query) {
  for (const auto& [value, name] : kQueryNames) {
    if (value == query) return name;
  }
  return "?";
}
std::optional<Query> QueryFromName(const std::string& name) {
  for (const auto& [value, valueName] : kQueryNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}
const char* ReportName(RemoteReport::Kind kind) {
  for (const auto& [value, name] : kReportNames) {
    if (value == kind) return name;
  }
  return "?";
}
std::optional<RemoteReport::Kind> ReportFromName(const std::string& name) {
  for (const auto& [value, valueName] : kReportNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
}
const char* ActionName(ActionKind kind) {
  for (const auto& [value, name] : kActionNames) {
    if (value == kind) return name;
  }
  return "?";
}
std::optional<ActionKind> ActionFromName(const std::string& name) {
  for (const auto& [value, valueName] : kActionNames) {
    if (name == valueName) return value;
  }
  return std::nullopt;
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
