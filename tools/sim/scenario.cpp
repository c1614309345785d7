// Reading a scenario: every field is checked for its type and range, unknown keys are refused, and
// each error names the field by its path ("device.pins[0].direction") with the reason.
#include "scenario.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "device/property_sets.h"
#include "plugin/host_interface.h"
#include "tools/common/diseqc_words.h"
#include "tools/common/json_field.h"
#include "tools/common/names.h"

namespace sim {
namespace {

using nlohmann::json;
using tools::Field;
using tools::PinProperty;
using tools::PropertyFromName;
using tools::PropertyName;
using tools::RoadFromName;
using tools::SupportFromName;

// Bounds each time read from the file, not the end PlanEnd works out: a press at 60000 held for
// 60000 ms puts the added destruction at 120300 ms.
constexpr double kLongestScenarioMs = 60000;
// The time PlanEnd allows for each scripted poll: ten polls reserve 1000 ms.
constexpr double kPollPeriodMs = 100;
// Without a destroy action the host destroys the instance this long after the last thing planned,
// so the worker gets a few idle polls in.
constexpr double kTailMs = 300;
constexpr std::int32_t kLargestCount = 1000;
constexpr std::int32_t kLongestPauseMs = 10000;
// Together the two limits admit a 32-bit value written as signed or as unsigned: -1 and 4294967295
// both end up as the same code after the cast to std::int32_t.
constexpr std::int64_t kSmallestDriverValue = -2147483648LL;
constexpr std::int64_t kLargestDriverValue = 4294967295LL;

std::optional<PIN_DIRECTION> DirectionFromName(const std::string& name) {
  if (name == "input") return PINDIR_INPUT;
  if (name == "output") return PINDIR_OUTPUT;
  return std::nullopt;
}

// Starts from the support listed in kTunerExtRequiredSupport. Properties not in that table keep
// PinConfig's own default.
PinConfig DefaultPin(std::optional<Road> set) {
  PinConfig pin;
  pin.set = set;
  for (const bdaext::RequiredSupport& required : bdaext::kTunerExtRequiredSupport) {
    pin.support[required.id] = required.support;
  }
  return pin;
}

// A pin without a "set" key gets the set of the device's road, or none on the filter road.
// Everything else starts from DefaultPin, and only the keys present replace it.
PinConfig ReadPin(const Field& field, Road road) {
  field.Object({"direction", "set", "support"});
  std::optional<Road> set;
  if (road != Road::Filter) set = road;
  if (field.Has("set")) {
    const std::string name = field["set"].String();
    const std::optional<Road> named = RoadFromName(name);
    if (name == "none") {
      // "none" clears the set taken from the road, which is how a file describes a pin without a
      // property set on a pin road.
      set.reset();
    } else if (named && *named != Road::Filter) {
      // RoadFromName also knows the filter road, but that is not a set a pin can have, so "filter"
      // falls through to the error.
      set = named;
    } else {
      field["set"].Fail("unknown set \"" + name + "\" (pin-a, pin-b or none)");
    }
  }
  PinConfig pin = DefaultPin(set);
  if (field.Has("direction")) pin.direction = field["direction"].Named(&DirectionFromName, "direction");
  if (field.Has("support")) {
    const Field support = field["support"];
    // These names have to match what PropertyName returns for the ids in the loop below. A
    // property added there but not here would have its key refused as unknown.
    support.Object(
        {"TUNEREXT_PROP0", "TUNEREXT_PROP1", "TUNEREXT_DISEQC", "TUNEREXT_REMOTE_CODE", "TUNEREXT_REMOTE_CONTROL"});
    // Properties the file leaves out keep the support DefaultPin gave them, so a file can change
    // one and leave the rest alone.
    for (int id = 0; id < kPinPropertyCount; ++id) {
      const char* name = PropertyName(*PinProperty(static_cast<DWORD>(id)));
      if (support.Has(name))
        pin.support[id] = support[name].Named(&SupportFromName, "support (get, set, get+set, none)");
    }
  }
  return pin;
}

// Splits the text at the colons and takes each part as one byte, so "00:18:BD:5A:18:4D" gives
// 0x00, 0x18, 0xBD and so on. Empty text has no parts and is refused by the length check at the
// end.
std::vector<std::uint8_t> ReadMac(const Field& field) {
  const std::string text = field.String();
  std::vector<std::uint8_t> mac;
  std::istringstream parts(text);
  std::string part;
  while (std::getline(parts, part, ':')) {
    // With exactly two hexadecimal digits the conversion below cannot throw and its result is at
    // most 255, so the cast loses nothing. This relies on Fail not returning.
    if (part.size() != 2 || part.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
      field.Fail("expected six hexadecimal bytes such as \"00:18:BD:5A:18:4D\", found \"" + text + "\"");
    }
    mac.push_back(static_cast<std::uint8_t>(std::stoul(part, nullptr, 16)));
  }
  if (mac.size() != bdaext::kFilterMacLength) {
    field.Fail("expected six hexadecimal bytes such as \"00:18:BD:5A:18:4D\", found \"" + text + "\"");
  }
  return mac;
}

std::vector<Property> ReadProperties(const Field& field) {
  std::vector<Property> properties;
  for (const Field& item : field.Array()) properties.push_back(item.Named(&PropertyFromName, "property"));
  return properties;
}

// The road comes first because both ReadPin and DefaultPin need it to choose a pin's set.
void ReadDevice(const Field& field, Scenario& scenario) {
  field.Object({"road", "pins", "mac", "identity", "faults"});
  if (!field.Has("road")) field.Fail("missing key \"road\" (pin-a, pin-b or filter)");
  scenario.road = field["road"].Named(&RoadFromName, "road (pin-a, pin-b or filter)");
  if (field.Has("pins")) {
    // An empty "pins" array gives a device without pins even on a pin road. The default pin is
    // added only when the key is missing.
    for (const Field& pin : field["pins"].Array()) scenario.pins.push_back(ReadPin(pin, scenario.road));
  } else if (scenario.road != Road::Filter) {
    scenario.pins.push_back(DefaultPin(scenario.road));
  }
  if (field.Has("mac")) scenario.mac = ReadMac(field["mac"]);
  if (field.Has("identity")) {
    const Field identity = field["identity"];
    identity.Object({"vendor", "product", "variant"});
    // An identity is all or nothing: giving just a vendor is an error, not a vendor with zeros for
    // the rest.
    for (const char* key : {"vendor", "product", "variant"}) {
      if (!identity.Has(key)) identity.Fail("missing key \"" + std::string(key) + "\"");
    }
    scenario.identity = Scenario::Identity{static_cast<std::uint32_t>(identity["vendor"].Integer(0, 0xFFFFFFFF)),
                                           static_cast<std::uint32_t>(identity["product"].Integer(0, 0xFFFFFFFF)),
                                           static_cast<std::uint8_t>(identity["variant"].Integer(0, 0xFF))};
  }
  if (field.Has("faults")) {
    const Field faults = field["faults"];
    faults.Object({"reject", "failEvery", "failOnly"});
    if (faults.Has("reject")) scenario.faults.reject = ReadProperties(faults["reject"]);
    if (faults.Has("failEvery")) scenario.faults.failEvery = static_cast<int>(faults["failEvery"].Integer(1, 1000));
    if (faults.Has("failOnly")) scenario.faults.failOnly = ReadProperties(faults["failOnly"]);
  }
}

// One scripted poll answer: "held", "none", or a key code given as a number or as text that starts
// with 0x.
RemoteReport ReadReport(const Field& field) {
  RemoteReport report;
  if (field.IsString()) {
    const std::string word = field.String();
    if (word == "held") {
      report.kind = RemoteReport::Kind::Held;
      return report;
    }
    // The report is returned as constructed, so its default kind has to be the one for no key.
    if (word == "none") return report;
    // Text with the 0x prefix goes on to Integer below, which then has to accept it as a number.
    if (word.rfind("0x", 0) != 0) field.Fail("expected a key code, \"held\" or \"none\", found \"" + word + "\"");
  }
  report.kind = RemoteReport::Kind::Code;
  report.code = static_cast<std::int32_t>(field.Integer(kSmallestDriverValue, kLargestDriverValue));
  return report;
}

// Changes only the values whose keys are present. ParseScenario has already set the road's
// defaults for the held and no-key values, so it must do that before calling this.
void ReadRemote(const Field& field, Scenario& scenario) {
  field.Object({"polls", "presses", "held", "noKey"});
  if (field.Has("polls")) {
    for (const Field& poll : field["polls"].Array()) scenario.remote.polls.push_back(ReadReport(poll));
  }
  if (field.Has("presses")) {
    for (const Field& item : field["presses"].Array()) {
      item.Object({"time", "code", "heldMs"});
      if (!item.Has("time") || !item.Has("code")) item.Fail("a press needs \"time\" and \"code\"");
      RemotePress press;
      press.timeMs = item["time"].Time(kLongestScenarioMs);
      press.code = static_cast<std::int32_t>(item["code"].Integer(kSmallestDriverValue, kLargestDriverValue));
      if (item.Has("heldMs")) press.heldMs = item["heldMs"].Time(kLongestScenarioMs);
      scenario.remote.presses.push_back(press);
    }
    // A stable sort, so presses planned for the same time stay in the file's order.
    std::stable_sort(scenario.remote.presses.begin(), scenario.remote.presses.end(),
                     [](const RemotePress& a, const RemotePress& b) { return a.timeMs < b.timeMs; });
  }
  if (field.Has("held")) scenario.remote.heldValue = field["held"].Integer(kSmallestDriverValue, kLargestDriverValue);
  if (field.Has("noKey"))
    scenario.remote.noKeyValue = field["noKey"].Integer(kSmallestDriverValue, kLargestDriverValue);
}

std::optional<Action::Kind> ActionFromName(const std::string& name) {
  if (name == "diseqc") return Action::Kind::DiSEqC;
  if (name == "getInfo") return Action::Kind::GetInfo;
  if (name == "offlineInfo") return Action::Kind::OfflineInfo;
  if (name == "destroy") return Action::Kind::Destroy;
  return std::nullopt;
}

// Reads the time and kind first, since the kind decides which other keys are allowed. For a diseqc
// action the message comes either as bytes or as a command in words, never both.
Action ReadAction(const Field& field) {
  field.Object({"time", "do", "bytes", "command", "length", "count", "pauseMs"});
  if (!field.Has("time") || !field.Has("do")) field.Fail("an action needs \"time\" and \"do\"");
  Action action;
  action.timeMs = field["time"].Time(kLongestScenarioMs);
  action.kind = field["do"].Named(&ActionFromName, "action (diseqc, getInfo, offlineInfo, destroy)");
  const bool diseqc = action.kind == Action::Kind::DiSEqC;
  for (const char* key : {"bytes", "command", "length", "count", "pauseMs"}) {
    // A misplaced key is refused, not ignored, so a "count" on a getInfo action does not pass
    // unnoticed.
    if (!diseqc && field.Has(key)) field[key].Fail("only a diseqc action takes \"" + std::string(key) + "\"");
  }
  if (!diseqc) return action;
  if (!field.Has("bytes") && !field.Has("command")) field.Fail("missing key \"bytes\" or \"command\"");
  if (field.Has("bytes") && field.Has("command")) field["command"].Fail("give \"bytes\" or \"command\", not both");
  if (field.Has("command")) {
    const tools::ComposedDiSEqC composed = tools::ParseDiSEqC(field["command"].String());
    if (!composed.ok()) field["command"].Fail(composed.error);
    action.bytes = composed.bytes;
  } else {
    const std::vector<Field> bytes = field["bytes"].Array();
    if (bytes.empty() || bytes.size() > bdaext::kDiSEqCCommandMessageCapacity) {
      field["bytes"].Fail("a DiSEqC message has 1.." + std::to_string(bdaext::kDiSEqCCommandMessageCapacity) +
                          " bytes, found " + std::to_string(bytes.size()));
    }
    for (const Field& byte : bytes) action.bytes.push_back(static_cast<std::uint8_t>(byte.Integer(0, 0xFF)));
  }
  // The length defaults to the real number of bytes, so it has to be set after them and before the
  // file's own value.
  action.length = static_cast<std::int32_t>(action.bytes.size());
  // Deliberately not tied to the bytes: a three-byte message may be sent with a length of 5, 0 or
  // -1, to see what the plug-in makes of it.
  if (field.Has("length")) action.length = static_cast<std::int32_t>(field["length"].Integer(-1000, 1000));
  if (field.Has("count")) action.count = static_cast<std::int32_t>(field["count"].Integer(0, kLargestCount));
  if (field.Has("pauseMs")) action.pauseMs = static_cast<std::int32_t>(field["pauseMs"].Integer(0, kLongestPauseMs));
  return action;
}

void ReadHost(const Field& field, Scenario& scenario) {
  field.Object({"callback", "actions"});
  if (field.Has("callback")) scenario.callback = field["callback"].Bool();
  if (field.Has("actions")) {
    for (const Field& action : field["actions"].Array()) scenario.actions.push_back(ReadAction(action));
  }
}

// Sorts the actions and makes the destruction the last one, adding it when the file has none.
void PlanEnd(Scenario& scenario) {
  // Stable, so of two actions at the same time the one written first runs first. A destroy written
  // before another action of the same time is therefore refused below.
  std::stable_sort(scenario.actions.begin(), scenario.actions.end(),
                   [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
  // Finds the first destroy. A second one counts as an action after it and is refused as well.
  for (std::size_t i = 0; i < scenario.actions.size(); ++i) {
    if (scenario.actions[i].kind == Action::Kind::Destroy) {
      // Whatever comes after the destruction cannot happen; the file most likely has a typo.
      if (i + 1 != scenario.actions.size()) {
        throw ScenarioError("host.actions", "an action is planned after \"destroy\"");
      }
      return;
    }
  }
  // The end is the latest of three: the scripted polls, the last action and the last key release.
  // Ten polls (1000 ms), an action at 1200 and a press at 900 held for 500 ms give 1400, so the
  // destruction is planned for 1700.
  double end = static_cast<double>(scenario.remote.polls.size()) * kPollPeriodMs;
  for (const Action& action : scenario.actions) end = std::max(end, action.timeMs);
  // Presses are sorted by their start, but an early one held long can end last, so all of them are
  // looked at.
  for (const RemotePress& press : scenario.remote.presses) end = std::max(end, press.timeMs + press.heldMs);
  Action destroy;
  destroy.kind = Action::Kind::Destroy;
  destroy.timeMs = end + kTailMs;
  scenario.actions.push_back(destroy);
}

}  // namespace

// The order matters: the device gives the road, the road gives the remote's default values, the
// remote section may replace them, and PlanEnd needs both the remote's and the host's plans
// complete.
Scenario ParseScenario(const std::string& text) {
  const json document = tools::ParseJsonDocument(text);
  const Field root(document, "");
  root.Object({"description", "device", "remote", "host"});
  Scenario scenario;
  if (root.Has("description")) scenario.description = root["description"].String();
  if (!root.Has("device")) root.Fail("missing key \"device\"");
  ReadDevice(root["device"], scenario);
  const bool filter = scenario.road == Road::Filter;
  // On the filter road the held value keeps RemotePlan's default unless the file gives one.
  if (!filter) scenario.remote.heldValue = bdaext::kTunerExtKeyHeld;
  scenario.remote.noKeyValue = filter ? bdaext::kFilterRemoteNoKey : bdaext::kTunerExtNoKey;
  if (root.Has("remote")) ReadRemote(root["remote"], scenario);
  if (root.Has("host")) ReadHost(root["host"], scenario);
  PlanEnd(scenario);
  return scenario;
}

// Only a file that cannot be opened is reported here. An empty one is passed on as empty text for
// the parser to judge.
Scenario LoadScenario(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw ScenarioError("", "cannot be read");
  std::ostringstream text;
  text << file.rdbuf();
  return ParseScenario(text.str());
}

}  // namespace sim
