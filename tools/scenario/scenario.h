// A simulator scenario as read from its JSON file (or built in code, as the simulation fuzzer builds
// its own): the tuner the host hands over (its road, pins, identity and the driver's faults), what the
// remote reports, and the host's actions in time.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/recording/json_field.h"
#include "tools/recording/recording.h"
#include "tools/request_words/names.h"

namespace scenario {

using tools::kPinPropertyCount;
using tools::Property;
using tools::Road;

struct PinConfig {
  PIN_DIRECTION direction = PINDIR_INPUT;
  // QueryInterface for IKsPropertySet: answered, refused, or refused with the set's pointer left in
  // the out-parameter all the same (without a reference), as a proxy that breaks COM's rule does.
  enum class Query { Gives, Refuses, RefusesLeavingPointer };
  Query query = Query::Gives;
  std::optional<Road> set;           // the TunerExt set the pin answers; none for a plain pin
  DWORD support[kPinPropertyCount];  // KSPROPERTY_SUPPORT_* per property number
};

struct Faults {
  std::vector<Property> reject;    // every request for these fails
  int failEvery = 0;               // 0: off; else every n-th counted request fails
  std::vector<Property> failOnly;  // what failEvery counts; empty: every Set, Get and device request
};

// One remote report: a key code, or the driver's held or no-key value.
struct RemoteReport {
  enum class Kind { Code, Held, None };
  Kind kind = Kind::None;
  std::int32_t code = 0;
};

struct RemotePress {
  double timeMs = 0;
  std::int32_t code = 0;
  double heldMs = 0;  // after the press, polls until then report the held value
};

struct RemoteConfig {
  std::vector<RemoteReport> polls;  // one per poll, from the first; then the presses apply
  std::vector<RemotePress> presses;
  std::optional<std::int64_t> heldValue;  // none: the filter driver repeats the key's code
  std::int64_t noKeyValue = 0;
};

struct Action {
  enum class Kind { DiSEqC, GetInfo, OfflineInfo, Destroy };
  Kind kind = Kind::GetInfo;
  double timeMs = 0;
  std::vector<std::uint8_t> bytes;  // DiSEqC
  std::int32_t length = 0;          // DiSEqC: the record's length field (the byte count unless given)
  std::int32_t count = 1;
  std::int32_t pauseMs = 0;
  std::string note;  // DiSEqC by name: what the composer notes beside the bytes' words
  // Instead of a time: the action runs inside the first OnCommand that hands over this name, on the
  // plug-in's worker thread.
  std::string onCommand;
};

struct Scenario {
  std::string description;
  Road road = Road::PinA;
  std::vector<PinConfig> pins;
  std::optional<std::vector<std::uint8_t>> mac;
  struct Identity {
    std::uint32_t vendor;
    std::uint32_t product;
    std::uint8_t variant;
  };
  std::optional<Identity> identity;
  Faults faults;
  RemoteConfig remote;
  bool callback = true;                // false: the host passes no callback
  std::vector<Action> actions;         // in time order, ending with Destroy
  std::vector<Action> onCommand;       // run inside OnCommand, each at most once
  std::vector<Action> beforeCreation;  // a recording's: BdaExt_GetOfflineInfo calls before creation
  // A recording played back: its device answers instead of the fields above, and its host's calls
  // are the actions.
  std::optional<tools::Recording> recording;
};

// The words a scenario file spells these by, and back: a pin's answer to QueryInterface ("gives",
// "refuses", "refuses-leaving-pointer"), a poll's report other than a code ("held", "none"), an
// action ("diseqc", "getInfo", "offlineInfo", "destroy").
const char* QueryName(PinConfig::Query query);
std::optional<PinConfig::Query> QueryFromName(const std::string& name);
const char* ReportName(RemoteReport::Kind kind);  // "?" for a code, which is a number
std::optional<RemoteReport::Kind> ReportFromName(const std::string& name);
const char* ActionName(Action::Kind kind);
std::optional<Action::Kind> ActionFromName(const std::string& name);

// A scenario that cannot be run: which field and why. The reader's own error: it leaves the reader as
// a tools::ToolError from LoadScenario, and as itself from ParseScenario for those that look at the
// field apart (the tests, the fuzzers).
using ScenarioError = tools::FieldError;

// Reads and checks the scenario file, or a recording (a scenario with a "version"), as the parser
// reads it: neither the file's text nor its document is held whole. Throws tools::ToolError
// (kExitBadInput) with the sentence "PATH: FIELD: REASON" (no field for a file that is not JSON), or
// the one for a file that cannot be read, is too large or is UTF-16 text (tools/files/input_file.h).
Scenario LoadScenario(const std::string& path);
// The scenario in `text`; throws ScenarioError.
Scenario ParseScenario(const std::string& text);

// What the reader gives a scenario where its file says nothing, for one built in code (the simulation
// fuzzer's) as for one read: a pin answering the TunerExt set `set` (none: a plain pin) with the
// support the driver reports; the remote's held and no-key values of the scenario's road.
PinConfig DefaultPin(std::optional<Road> set);
void SetRoadDefaults(Scenario& scenario);
// What the reader does last: the presses and the actions in time order, ending with the destruction
// (planned after the last thing there is when no action destroys); throws ScenarioError for an action
// planned after the destruction.
void PlanEnd(Scenario& scenario);

}  // namespace scenario
