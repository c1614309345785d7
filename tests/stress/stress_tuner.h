// What the stress tests share: a tuner on any of the four ways into the plug-in (pin set A or B, the
// filter handle with an accepted MAC or with an accepted identity), and a snapshot of the platform's
// open handles and running threads to compare against when a test is done.
#pragma once

#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <optional>
#include <ostream>

#include "device/device_identity.h"
#include "fakes/native/tuners.h"
#include "plugin/ext_api_orlisk.h"

namespace stress {

enum class Road { PinSetA, PinSetB, FilterMac, FilterIdentity };
inline constexpr Road kAllRoads[] = {Road::PinSetA, Road::PinSetB, Road::FilterMac, Road::FilterIdentity};

inline const char* RoadName(Road road) {
  switch (road) {
    case Road::PinSetA:
      return "PinSetA";
    case Road::PinSetB:
      return "PinSetB";
    case Road::FilterMac:
      return "FilterMac";
    case Road::FilterIdentity:
      return "FilterIdentity";
  }
  return "?";
}
inline std::ostream& operator<<(std::ostream& out, Road road) { return out << RoadName(road); }

inline bdaext::DeviceKind KindOf(Road road) {
  switch (road) {
    case Road::PinSetA:
      return bdaext::DeviceKind::PinSetA;
    case Road::PinSetB:
      return bdaext::DeviceKind::PinSetB;
    default:
      return bdaext::DeviceKind::FilterIoctl;
  }
}

// One tuner of the chosen road; the fakes are built in place since they neither move nor copy.
struct Tuner {
  explicit Tuner(Road road) {
    switch (road) {
      case Road::PinSetA:
        pin.emplace(bdaext::KSPROPSETID_TunerExtA);
        break;
      case Road::PinSetB:
        pin.emplace(bdaext::KSPROPSETID_TunerExtB);
        break;
      case Road::FilterMac:
        filter.emplace();
        break;
      case Road::FilterIdentity:
        filter.emplace();
        filter->driver.SetMac({0x00, 0x18, 0xBD, 0x00, 0x00, 0x00});  // our prefix, no serial of ours
        filter->driver.SetIdentity(bdaext::kAcceptedVendorId, bdaext::kAcceptedProductId, bdaext::kAcceptedVariant);
        break;
    }
  }
  IBaseFilter* baseFilter() { return pin ? static_cast<IBaseFilter*>(&pin->filter) : &filter->filter; }
  bool refsAtStart() const { return pin ? pin->refsAtStart() : filter->refsAtStart(); }

  std::optional<fakes::PinTuner> pin;
  std::optional<fakes::FilterTuner> filter;
};

// The platform's kernel objects and threads when a test began.
class PlatformBaseline {
 public:
  PlatformBaseline() : handles_(native::OpenHandleCount()), threads_(native::RunningThreadCount()) {}
  // `extraHandles`: handles the test itself still holds open (its fake devices).
  void ExpectBackToStart(int extraHandles = 0) const {
    EXPECT_EQ(handles_ + extraHandles, native::OpenHandleCount());
    EXPECT_EQ(threads_, native::RunningThreadCount());
  }

 private:
  int handles_;
  int threads_;
};

// How many device handles a tuner of this road opens for itself.
inline int DeviceHandlesOf(Road road) { return road == Road::FilterMac || road == Road::FilterIdentity ? 1 : 0; }

}  // namespace stress
