// KeyTuner: a tuner on one road, for the native and the Wine suites, whose remote reports the "Live"
// key on each of its first polls, so that the host receives a command early; with what the driver saw
// of the worker's polls and of the receiver's switches.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "device/property_sets.h"
#include "tools/driver_request/road.h"
#include "tuners.h"

namespace fakes {

constexpr std::uint32_t kLiveKey = 0x05;  // "Live"
constexpr std::size_t kKeys = 4;          // a press on each of the first polls

// A tuner on one road whose remote reports a key on each of its first kKeys polls.
class KeyTuner {
 public:
  explicit KeyTuner(tools::Road road) {
    if (road == tools::Road::Filter) {
      filterTuner_ = std::make_unique<FilterTuner>();
      filterTuner_->driver.ScriptRemote(std::vector<std::int32_t>(kKeys, static_cast<std::int32_t>(kLiveKey)));
    } else {
      pinTuner_ = std::make_unique<PinTuner>(tools::RoadSet(road));
      pinTuner_->propertySet.ScriptRemote(std::vector<RemoteReport>(kKeys, RemoteReport{S_OK, kLiveKey}));
    }
  }

  IBaseFilter* filter() { return pinTuner_ ? &pinTuner_->filter : &filterTuner_->filter; }
  bool refsAtStart() const { return pinTuner_ ? pinTuner_->refsAtStart() : filterTuner_->refsAtStart(); }
  // The worker's remote reads so far.
  std::size_t polls() const {
    if (filterTuner_) return filterTuner_->driver.requests(bdaext::KSPROPSETID_FilterRemote).size();
    return pinTuner_->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE).size();
  }
  std::vector<std::chrono::steady_clock::time_point> pollTimes() const {
    std::vector<std::chrono::steady_clock::time_point> times;
    if (filterTuner_) {
      for (const auto& read : filterTuner_->driver.requests(bdaext::KSPROPSETID_FilterRemote)) times.push_back(read.at);
    } else {
      for (const auto& read :
           pinTuner_->propertySet.requests(tools::DriverRequest::Kind::Get, bdaext::TUNEREXT_REMOTE_CODE))
        times.push_back(read.at);
    }
    return times;
  }
  // The receiver's start and stop requests (none on the filter road).
  std::vector<ReceivedRequest> control() const {
    if (!pinTuner_) return {};
    return pinTuner_->propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_REMOTE_CONTROL);
  }
  fakes::FakePropertySet* propertySet() { return pinTuner_ ? &pinTuner_->propertySet : nullptr; }
  bool handleOpen() const { return !filterTuner_ || filterTuner_->handle.isOpen(); }

 private:
  std::unique_ptr<PinTuner> pinTuner_;
  std::unique_ptr<FilterTuner> filterTuner_;
};

// The ways a host ends an instance: the export, slot 17 with flag 1 (destroy and free), and slot 17
// with flag 0 (destroy; the memory is the host's when the call returns).
enum class DestructionWay { Export, SlotSeventeenFlagOne, SlotSeventeenFlagZero };
inline constexpr DestructionWay kDestructionWays[] = {DestructionWay::Export, DestructionWay::SlotSeventeenFlagOne,
                                                      DestructionWay::SlotSeventeenFlagZero};

inline const char* DestructionWayName(DestructionWay way) {
  struct Row {
    DestructionWay way;
    const char* name;
  };
  constexpr Row kNames[] = {{DestructionWay::Export, "BdaExt_DestroyInstance"},
                            {DestructionWay::SlotSeventeenFlagOne, "slot 17 with flag 1"},
                            {DestructionWay::SlotSeventeenFlagZero, "slot 17 with flag 0"}};
  for (const Row& row : kNames) {
    if (row.way == way) return row.name;
  }
  return "?";
}

}  // namespace fakes
