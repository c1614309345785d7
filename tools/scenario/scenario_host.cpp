// Reading a scenario's "remote" (what the receiver reports poll by poll and on key presses) and
// "host" (the callback and the actions in time), and planning the end of the run.
#include <algorithm>

#include "device/property_sets.h"
#include "plugin/host_interface.h"
#include "remote/key_map.h"
#include "tools/diseqc_words/diseqc_words.h"
#include "tools/recording/host_limits.h"
#include "tools/scenario/scenario_reading.h"

namespace scenario {
namespace reading {
namespace {

using tools::Field;

// Names known to ReportFromName are tried first. A plain number, or a string beginning with "0x",
// goes on to field.Integer as a key code.
RemoteReport ReadReport(const Field& field) {
  RemoteReport report;
  if (field.IsString()) {
    const std::string word = field.String();
    if (const std::optional<RemoteReport::Kind> kind = ReportFromName(word)) {
      report.kind = *kind;
      return report;
    }
    if (word.rfind("0x", 0) != 0) {
      field.Fail("expected a key code, \"held\" or \"none\", found " + tools::QuotedText(word));
    }
  }
  report.kind = RemoteReport::Kind::Code;
  // The range admits both the signed and the unsigned spelling of a 32-bit value, and the cast
  // folds them onto the same bits: 4294967295 and -1 both become -1.
  report.code = static_cast<std::int32_t>(field.Integer(kSmallestDriverValue, kLargestDriverValue));
  return report;
}

}  // namespace

// The last check depends on scenario.road, so the road must be settled before this runs. A key
// that is missing leaves the scenario's default in place.
void ReadRemote(const Field& field, Scenario& scenario) {
  field.Object({"polls", "presses", "held", "noKey"});
  if (field.Has("polls")) {
    // One a poll period from the first: the reports alone must fit in the longest scenario.
    const tools::FieldArray polls = field["polls"].Array();
    // Checked on the count alone, before any entry is converted. A list that fills the limit
    // exactly still passes.
    if (static_cast<double>(polls.size()) * kPollPeriodMs > kLongestScenarioMs) {
      field["polls"].Fail(std::to_string(polls.size()) + " polls, one every " +
                          std::to_string(static_cast<int>(kPollPeriodMs)) + " ms, last longer than a scenario may (" +
                          std::to_string(static_cast<long long>(kLongestScenarioMs / kPollPeriodMs)) +
                          " polls at most)");
    }
    for (const Field& poll : polls) scenario.remote.polls.push_back(ReadReport(poll));
  }
  if (field.Has("presses")) {
    for (const Field& item : field["presses"].Array()) {
      item.Object({"time", "code", "heldMs"});
      if (!item.Has("time") || !item.Has("code")) item.Fail("a press needs \"time\" and \"code\"");
      RemotePress press;
      press.timeMs = item["time"].Time(kLongestScenarioMs);
      press.code = static_cast<std::int32_t>(item["code"].Integer(kSmallestDriverValue, kLargestDriverValue));
      if (item.Has("heldMs")) press.heldMs = item["heldMs"].Time(kLongestScenarioMs);
      // Each time is bounded on its own, yet their sum could reach twice the limit. PlanEnd takes
      // this sum as the moment the key is released, so it has to be bounded too.
      if (press.timeMs + press.heldMs > kLongestScenarioMs) {
        item["heldMs"].Fail("the key is held past " + std::to_string(static_cast<long long>(kLongestScenarioMs)) +
                            " ms, the longest a scenario may last");
      }
      scenario.remote.presses.push_back(press);
    }
  }
  // While this is unset, RemoteModel::Next reports a held key by repeating the code of the last
  // one.
  if (field.Has("held")) scenario.remote.heldValue = field["held"].Integer(kSmallestDriverValue, kLargestDriverValue);
  if (field.Has("noKey"))
    scenario.remote.noKeyValue = field["noKey"].Integer(kSmallestDriverValue, kLargestDriverValue);
  // The filter driver reports a held key by its own code again: a "held" before any key would
  // report a key nobody pressed, unless the scenario gives the held value itself.
  if (scenario.road != Road::Filter || scenario.remote.heldValue) return;
  const std::vector<RemoteReport>& polls = scenario.remote.polls;
  // Stops at the first key code, since any later "held" then has a key to repeat. The reports
  // none, held, code fail at index 1, while none, code, held pass.
  for (std::size_t i = 0; i < polls.size() && polls[i].kind != RemoteReport::Kind::Code; ++i) {
    if (polls[i].kind == RemoteReport::Kind::Held) {
      // The index fits the JSON array because each entry gave exactly one report, in order.
      field["polls"].Array()[i].Fail(
          "\"held\" before any key code: the filter driver repeats the held key's code, and no key was reported");
    }
  }
}

namespace {

// Accepts only an exact, case-sensitive match with a named entry of RemoteKeyMap. The null test
// comes first because comparing a std::string with a null pointer is undefined.
std::optional<std::string> HostCommandName(const std::string& name) {
  for (const bdaext::RemoteKey& key : bdaext::RemoteKeyMap) {
    if (key.name != nullptr && name == key.name) return name;
  }
  return std::nullopt;
}

// The checks run from the general to the diseqc-specific. Other kinds return halfway, once it is
// certain that none of the diseqc keys was given.
Action ReadAction(const Field& field) {
  field.Object({"time", "onCommand", "do", "bytes", "command", "length", "count", "pauseMs"});
  if (!field.Has("do")) field.Fail("an action needs \"do\"");
  // Equal answers mean that both keys are there or neither is.
  if (field.Has("time") == field.Has("onCommand")) {
    field.Fail("an action needs either \"time\" or \"onCommand\", not both and not neither");
  }
  Action action;
  if (field.Has("time")) action.timeMs = field["time"].Time(kLongestScenarioMs);
  if (field.Has("onCommand")) {
    action.onCommand = field["onCommand"].Named(&HostCommandName,
                                                "onCommand (one of the host's command names, such as \"Power Off\")");
  }
  action.kind = field["do"].Named(&ActionFromName, "action (diseqc, getInfo, offlineInfo, destroy)");
  if (!action.onCommand.empty() && action.kind == Action::Kind::OfflineInfo) {
    field["do"].Fail("inside OnCommand the host acts on the instance: diseqc, getInfo or destroy");
  }
  const bool diseqc = action.kind == Action::Kind::DiSEqC;
  // Refusing these keys on other kinds keeps a misplaced setting from being silently ignored.
  for (const char* key : {"bytes", "command", "length", "count", "pauseMs"}) {
    if (!diseqc && field.Has(key)) field[key].Fail("only a diseqc action takes \"" + std::string(key) + "\"");
  }
  if (!diseqc) return action;
  if (!field.Has("bytes") && !field.Has("command")) field.Fail("missing key \"bytes\" or \"command\"");
  if (field.Has("bytes") && field.Has("command")) field["command"].Fail("give \"bytes\" or \"command\", not both");
  if (field.Has("command")) {
    const tools::Result<tools::ComposedDiSEqC> composed = tools::ParseDiSEqC(field["command"].String());
    if (!composed) field["command"].Fail(composed.error().what());
    action.bytes = composed->bytes;
    action.note = composed->note;
  } else {
    const tools::FieldArray bytes = field["bytes"].Array();
    // DoDiSEqC copies these bytes into command.message without counting them, so the list has to
    // be bounded here.
    if (bytes.empty() || bytes.size() > bdaext::kDiSEqCCommandMessageCapacity) {
      field["bytes"].Fail("a DiSEqC message has 1.." + std::to_string(bdaext::kDiSEqCCommandMessageCapacity) +
                          " bytes, found " + std::to_string(bytes.size()));
    }
    for (const Field& byte : bytes) action.bytes.push_back(static_cast<std::uint8_t>(byte.Integer(0, 0xFF)));
  }
  // The length defaults to the number of bytes, but an explicit one may disagree or even be
  // negative: three bytes with "length" 5 leave three in action.bytes and send length 5.
  action.length = static_cast<std::int32_t>(action.bytes.size());
  if (field.Has("length")) {
    action.length =
        static_cast<std::int32_t>(field["length"].Integer(-tools::kLargestDiSEqCLength, tools::kLargestDiSEqCLength));
  }
  if (field.Has("count")) {
    action.count = static_cast<std::int32_t>(field["count"].Integer(0, tools::kLargestDiSEqCCount));
  }
  if (field.Has("pauseMs")) {
    action.pauseMs = static_cast<std::int32_t>(field["pauseMs"].Integer(0, tools::kLongestDiSEqCPauseMs));
  }
  return action;
}

}  // namespace

// Keeps the document's order, which decides between actions planned for the same time.
void ActionsReader::Read(const Field& action) { actions_.push_back(ReadAction(action)); }

void ReadHost(const Field& field, Scenario& scenario, ActionsReader* streamed) {
  field.Object({"callback", "actions"});
  if (field.Has("callback")) scenario.callback = field["callback"].Bool();
  if (!field.Has("actions")) return;
  std::vector<Action> read;
  // If the reader took the list during parsing, the field is not read for it again. ThrowRefusal
  // goes first so that a refusal ends the reading before any action is moved. The reader's own
  // vector is given up here and must not be relied on afterwards.
  if (streamed != nullptr && streamed->taken()) {
    streamed->ThrowRefusal();
    read = std::move(streamed->actions());
  } else {
    for (const Field& item : field["actions"].Array()) read.push_back(ReadAction(item));
  }
  // ReadAction lets through either a command name or a time, so an empty onCommand means a timed
  // action.
  for (Action& action : read) {
    (action.onCommand.empty() ? scenario.actions : scenario.onCommand).push_back(std::move(action));
  }
}

}  // namespace reading

// Puts presses and timed actions in order and sees to it that the run ends with a destroy. It must
// come after all sections are read, since the end depends on polls, presses and actions together.
// The onCommand actions have no time and play no part.
void PlanEnd(Scenario& scenario) {
  // RemoteModel::Next looks only at the next press in the list, so a late press placed first would
  // hold back the earlier ones.
  std::stable_sort(scenario.remote.presses.begin(), scenario.remote.presses.end(),
                   [](const RemotePress& a, const RemotePress& b) { return a.timeMs < b.timeMs; });
  // Stability matters at equal times: a getInfo written before a destroy, both at 500 ms, is
  // accepted, but written after it is refused below.
  std::stable_sort(scenario.actions.begin(), scenario.actions.end(),
                   [](const Action& a, const Action& b) { return a.timeMs < b.timeMs; });
  for (std::size_t i = 0; i < scenario.actions.size(); ++i) {
    if (scenario.actions[i].kind == Action::Kind::Destroy) {
      // Whatever comes after the destruction cannot happen; the file most likely has a typo.
      if (i + 1 != scenario.actions.size()) {
        throw ScenarioError("host.actions", "an action is planned after \"destroy\"");
      }
      // An explicit destroy in last place already ends the run, so none is added.
      return;
    }
  }
  double end = static_cast<double>(scenario.remote.polls.size()) * reading::kPollPeriodMs;
  for (const Action& action : scenario.actions) end = std::max(end, action.timeMs);
  for (const RemotePress& press : scenario.remote.presses) end = std::max(end, press.timeMs + press.heldMs);
  Action destroy;
  destroy.kind = Action::Kind::Destroy;
  // With no polls, an action at 1000 ms and a press at 900 ms held for 400, end is 1300 and the
  // destroy falls at 1600. With nothing planned it falls at 300.
  destroy.timeMs = end + reading::kTailMs;
  scenario.actions.push_back(destroy);
}

}  // namespace scenario
