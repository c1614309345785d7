// The fuzzer's bytes as a scenario: each choice takes a few bytes, from small sets where the plug-in
// tells values apart (the roads, the host's command names, E0 framing) and from the whole range
// elsewhere. Times stay within a few seconds, so that a run costs a few dozen polls. The scenario is
// built as the simulator's reader builds one from a file (its defaults, its planned end), without the
// file's text: writing and reading it back was most of an execution's cost.
#include "simulation_input.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

#include "remote/key_map.h"

namespace fuzz {
namespace {

using scenario::Action;
using scenario::PinConfig;
using scenario::RemoteReport;
using scenario::Scenario;
using tools::Property;
using tools::Road;

constexpr int kLongestMs = 1500;  // the latest time of an action or a press
constexpr int kMostActions = 6;
constexpr int kMostPolls = 16;
constexpr int kMostPins = 3;

const std::optional<Road> kSets[] = {Road::PinA, Road::PinB, std::nullopt};
const PinConfig::Query kQueries[] = {PinConfig::Query::Gives, PinConfig::Query::Refuses,
                                     PinConfig::Query::RefusesLeavingPointer};
const DWORD kSupport[] = {KSPROPERTY_SUPPORT_GET, KSPROPERTY_SUPPORT_SET,
                          KSPROPERTY_SUPPORT_GET | KSPROPERTY_SUPPORT_SET, 0};
// In property-number order, as a pin's support is kept.
const Property kPinProperties[] = {Property::Prop0, Property::Prop1, Property::DiSEqC, Property::RemoteCode,
                                   Property::RemoteControl};
const Action::Kind kKinds[] = {Action::Kind::DiSEqC, Action::Kind::GetInfo, Action::Kind::OfflineInfo,
                               Action::Kind::Destroy};
const Property kProperties[] = {Property::Prop0,      Property::Prop1,          Property::DiSEqC,
                                Property::RemoteCode, Property::RemoteControl,  Property::FilterDiSEqC,
                                Property::FilterMac,  Property::FilterDeviceId, Property::FilterRemote};

template <class T, std::size_t N>
const T& Pick(FuzzedDataProvider& bytes, const T (&choices)[N]) {
  return choices[bytes.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

// One of the host's command names (the key map also lists codes the host has no name for).
const char* CommandName(FuzzedDataProvider& bytes) {
  const char* name = Pick(bytes, bdaext::RemoteKeyMap).name;
  return name != nullptr ? name : "OK";
}

// A key code: mostly one of the host's, else any value the driver may report (as the reader keeps a
// value up to 0xFFFFFFFF: its 32 bits).
std::int32_t KeyCode(FuzzedDataProvider& bytes) {
  if (bytes.ConsumeBool()) return Pick(bytes, bdaext::RemoteKeyMap).code;
  return static_cast<std::int32_t>(bytes.ConsumeIntegral<std::uint32_t>());
}

void Pins(FuzzedDataProvider& bytes, Scenario& scenario) {
  const int count = bytes.ConsumeIntegralInRange(1, kMostPins);
  for (int i = 0; i < count; ++i) {
    const PIN_DIRECTION direction = bytes.ConsumeBool() ? PINDIR_INPUT : PINDIR_OUTPUT;
    PinConfig pin = scenario::DefaultPin(Pick(bytes, kSets));
    pin.direction = direction;
    if (bytes.ConsumeBool()) pin.query = Pick(bytes, kQueries);
    if (bytes.ConsumeBool()) {
      // The support first, then the property it is for: the order the bytes were always taken in.
      const DWORD support = Pick(bytes, kSupport);
      pin.support[static_cast<int>(Pick(bytes, kPinProperties))] = support;
    }
    scenario.pins.push_back(pin);
  }
}

void Device(FuzzedDataProvider& bytes, Scenario& scenario) {
  scenario.road = Pick(bytes, tools::kRoads);
  if (scenario.road != Road::Filter && bytes.ConsumeBool()) {
    Pins(bytes, scenario);
  } else if (scenario.road != Road::Filter) {
    scenario.pins.push_back(scenario::DefaultPin(scenario.road));
  }
  if (bytes.ConsumeBool()) {
    if (bytes.ConsumeBool()) scenario.faults.reject = {Pick(bytes, kProperties)};
    if (bytes.ConsumeBool()) scenario.faults.failEvery = bytes.ConsumeIntegralInRange(1, 8);
    if (bytes.ConsumeBool()) scenario.faults.failOnly = {Pick(bytes, kProperties)};
  }
  scenario::SetRoadDefaults(scenario);
}

// The filter driver repeats the held key's code, so "held" comes only after a key there.
void Remote(FuzzedDataProvider& bytes, Scenario& scenario) {
  const bool filter = scenario.road == Road::Filter;
  const int polls = bytes.ConsumeIntegralInRange(0, kMostPolls);
  bool keySeen = false;
  for (int i = 0; i < polls; ++i) {
    RemoteReport report;
    switch (bytes.ConsumeIntegralInRange(0, 2)) {
      case 0:
        report.kind = RemoteReport::Kind::None;
        break;
      case 1:
        if (!filter || keySeen) {
          report.kind = RemoteReport::Kind::Held;
          break;
        }
        [[fallthrough]];
      default:
        report.kind = RemoteReport::Kind::Code;
        report.code = KeyCode(bytes);
        keySeen = true;
    }
    scenario.remote.polls.push_back(report);
  }
  const int presses = bytes.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < presses; ++i) {
    scenario::RemotePress press;
    press.timeMs = bytes.ConsumeIntegralInRange(0, kLongestMs);
    press.code = KeyCode(bytes);
    press.heldMs = bytes.ConsumeIntegralInRange(0, 1000);
    scenario.remote.presses.push_back(press);
  }
}

Action DiSEqC(FuzzedDataProvider& bytes) {
  Action action;
  action.kind = Action::Kind::DiSEqC;
  const int size = bytes.ConsumeIntegralInRange(1, 12);
  const bool framed = bytes.ConsumeBool();
  for (int i = 0; i < size; ++i)
    action.bytes.push_back(i == 0 && framed ? 0xE0 : bytes.ConsumeIntegral<std::uint8_t>());
  action.length = size;
  action.count = bytes.ConsumeIntegralInRange(0, 4);
  if (bytes.ConsumeBool()) action.length = bytes.ConsumeIntegralInRange(-2, 14);
  if (bytes.ConsumeBool()) action.pauseMs = bytes.ConsumeIntegralInRange(0, 200);
  return action;
}

void Host(FuzzedDataProvider& bytes, Scenario& scenario) {
  scenario.callback = bytes.ConsumeIntegralInRange(0, 7) != 0;
  const int actions = bytes.ConsumeIntegralInRange(0, kMostActions);
  bool destroyed = false;
  int latest = 0;
  for (int i = 0; i < actions && !destroyed; ++i) {
    const Action::Kind kind = kKinds[bytes.ConsumeIntegralInRange(0, 3)];
    Action action;
    if (kind == Action::Kind::DiSEqC) {
      action = DiSEqC(bytes);
    } else {
      action.kind = kind;
    }
    const bool inside = kind != Action::Kind::OfflineInfo && bytes.ConsumeBool();
    if (inside) {
      action.onCommand = CommandName(bytes);
      scenario.onCommand.push_back(action);
      continue;
    }
    destroyed = kind == Action::Kind::Destroy;
    // A timed destruction is the host's last action, at or after every other.
    const int time = bytes.ConsumeIntegralInRange(destroyed ? latest : 0, kLongestMs);
    action.timeMs = time;
    latest = std::max(latest, time);
    scenario.actions.push_back(action);
  }
}

}  // namespace

SimulationInput ReadSimulationInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider bytes(data, size);
  SimulationInput input;
  // The order first, so that the same scenario under another order is a change of the leading bytes.
  if (bytes.ConsumeBool()) input.seed = bytes.ConsumeIntegral<std::uint32_t>();
  Device(bytes, input.scenario);
  Remote(bytes, input.scenario);
  Host(bytes, input.scenario);
  scenario::PlanEnd(input.scenario);
  return input;
}

}  // namespace fuzz
