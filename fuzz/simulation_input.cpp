// The fuzzer's bytes as a scenario: each choice takes a few bytes, from small sets where the plug-in
// tells values apart (the roads, the host's command names, E0 framing) and from the whole range
// elsewhere. Times stay within a few seconds, so that a run costs a few dozen polls.
#include "simulation_input.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <nlohmann/json.hpp>

#include <algorithm>

#include "remote/key_map.h"

namespace fuzz {
namespace {

using nlohmann::json;

constexpr int kLongestMs = 1500;  // the latest time of an action or a press
constexpr int kMostActions = 6;
constexpr int kMostPolls = 16;
constexpr int kMostPins = 3;

const char* const kRoads[] = {"pin-a", "pin-b", "filter"};
const char* const kSets[] = {"pin-a", "pin-b", "none"};
const char* const kQueries[] = {"gives", "refuses", "refuses-leaving-pointer"};
const char* const kSupport[] = {"get", "set", "get+set", "none"};
const char* const kPinProperties[] = {"TUNEREXT_PROP0", "TUNEREXT_PROP1", "TUNEREXT_DISEQC", "TUNEREXT_REMOTE_CODE",
                                      "TUNEREXT_REMOTE_CONTROL"};
const char* const kProperties[] = {
    "TUNEREXT_PROP0",          "TUNEREXT_PROP1",           "TUNEREXT_DISEQC",       "TUNEREXT_REMOTE_CODE",
    "TUNEREXT_REMOTE_CONTROL", "KSPROPSETID_FilterDiSEqC", "KSPROPSETID_FilterMac", "KSPROPSETID_FilterDeviceId",
    "KSPROPSETID_FilterRemote"};

template <class T, std::size_t N>
const T& Pick(FuzzedDataProvider& bytes, const T (&choices)[N]) {
  return choices[bytes.ConsumeIntegralInRange<std::size_t>(0, N - 1)];
}

// One of the host's command names (the key map also lists codes the host has no name for).
const char* CommandName(FuzzedDataProvider& bytes) {
  const char* name = Pick(bytes, bdaext::RemoteKeyMap).name;
  return name != nullptr ? name : "OK";
}

// A key code: mostly one of the host's, else any value the driver may report.
std::int64_t KeyCode(FuzzedDataProvider& bytes) {
  if (bytes.ConsumeBool()) return Pick(bytes, bdaext::RemoteKeyMap).code;
  return bytes.ConsumeIntegral<std::uint32_t>();
}

json Pins(FuzzedDataProvider& bytes) {
  json pins = json::array();
  const int count = bytes.ConsumeIntegralInRange(1, kMostPins);
  for (int i = 0; i < count; ++i) {
    json pin = {{"direction", bytes.ConsumeBool() ? "input" : "output"}, {"set", Pick(bytes, kSets)}};
    if (bytes.ConsumeBool()) pin["queryInterface"] = Pick(bytes, kQueries);
    if (bytes.ConsumeBool()) pin["support"][Pick(bytes, kPinProperties)] = Pick(bytes, kSupport);
    pins.push_back(pin);
  }
  return pins;
}

json Device(FuzzedDataProvider& bytes) {
  json device = {{"road", Pick(bytes, kRoads)}};
  if (device["road"] != "filter" && bytes.ConsumeBool()) device["pins"] = Pins(bytes);
  if (bytes.ConsumeBool()) {
    json faults = json::object();
    if (bytes.ConsumeBool()) faults["reject"] = json::array({Pick(bytes, kProperties)});
    if (bytes.ConsumeBool()) faults["failEvery"] = bytes.ConsumeIntegralInRange(1, 8);
    if (bytes.ConsumeBool()) faults["failOnly"] = json::array({Pick(bytes, kProperties)});
    device["faults"] = faults;
  }
  return device;
}

// `filter`: the filter driver repeats the held key's code, so "held" comes only after a key there.
json Remote(FuzzedDataProvider& bytes, bool filter) {
  json remote = {{"polls", json::array()}, {"presses", json::array()}};
  const int polls = bytes.ConsumeIntegralInRange(0, kMostPolls);
  bool keySeen = false;
  for (int i = 0; i < polls; ++i) {
    switch (bytes.ConsumeIntegralInRange(0, 2)) {
      case 0:
        remote["polls"].push_back("none");
        break;
      case 1:
        if (!filter || keySeen) {
          remote["polls"].push_back("held");
          break;
        }
        [[fallthrough]];
      default:
        remote["polls"].push_back(KeyCode(bytes));
        keySeen = true;
    }
  }
  const int presses = bytes.ConsumeIntegralInRange(0, 3);
  for (int i = 0; i < presses; ++i) {
    remote["presses"].push_back({{"time", bytes.ConsumeIntegralInRange(0, kLongestMs)},
                                 {"code", KeyCode(bytes)},
                                 {"heldMs", bytes.ConsumeIntegralInRange(0, 1000)}});
  }
  return remote;
}

json DiSEqC(FuzzedDataProvider& bytes) {
  json message = json::array();
  const int size = bytes.ConsumeIntegralInRange(1, 12);
  const bool framed = bytes.ConsumeBool();
  for (int i = 0; i < size; ++i) message.push_back(i == 0 && framed ? 0xE0 : bytes.ConsumeIntegral<std::uint8_t>());
  json action = {{"do", "diseqc"}, {"bytes", message}, {"count", bytes.ConsumeIntegralInRange(0, 4)}};
  if (bytes.ConsumeBool()) action["length"] = bytes.ConsumeIntegralInRange(-2, 14);
  if (bytes.ConsumeBool()) action["pauseMs"] = bytes.ConsumeIntegralInRange(0, 200);
  return action;
}

json Host(FuzzedDataProvider& bytes) {
  json host = {{"callback", bytes.ConsumeIntegralInRange(0, 7) != 0}, {"actions", json::array()}};
  const int actions = bytes.ConsumeIntegralInRange(0, kMostActions);
  bool destroyed = false;
  int latest = 0;
  for (int i = 0; i < actions && !destroyed; ++i) {
    const int kind = bytes.ConsumeIntegralInRange(0, 3);
    json action = kind == 0 ? DiSEqC(bytes)
                            : json{{"do", kind == 1   ? "getInfo"
                                          : kind == 2 ? "offlineInfo"
                                                      : "destroy"}};
    const bool inside = action["do"] != "offlineInfo" && bytes.ConsumeBool();
    if (inside) {
      action["onCommand"] = CommandName(bytes);
    } else {
      destroyed = action["do"] == "destroy";
      // A timed destruction is the host's last action, at or after every other.
      const int time = bytes.ConsumeIntegralInRange(destroyed ? latest : 0, kLongestMs);
      action["time"] = time;
      latest = std::max(latest, time);
    }
    host["actions"].push_back(action);
  }
  return host;
}

}  // namespace

SimulationInput ReadSimulationInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider bytes(data, size);
  SimulationInput input;
  // The order first, so that the same scenario under another order is a change of the leading bytes.
  if (bytes.ConsumeBool()) input.seed = bytes.ConsumeIntegral<std::uint32_t>();
  json scenario = {{"device", Device(bytes)}};
  scenario["remote"] = Remote(bytes, scenario["device"]["road"] == "filter");
  scenario["host"] = Host(bytes);
  input.scenario = scenario.dump();
  return input;
}

}  // namespace fuzz
