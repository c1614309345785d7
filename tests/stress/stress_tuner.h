// What the stress tests share: a tuner on any of the four ways into the plug-in (pin road A or B, the
// filter road recognised by its MAC or by its identity), and a snapshot of the platform's
// open handles and running threads to compare against when a test is done.
#pragma once

#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>

#include "device/device_identity.h"
#include "fakes/native/tuners.h"
#include "plugin/ext_api_orlisk.h"
#include "tools/driver_request/road.h"
#include "tools/request_words/names.h"

namespace stress {

using tools::Road;

// How a filter-road tuner shows that it is the vendor's: by its MAC address, or (a MAC with the
// vendor's prefix and no serial of its own) by the identity its driver reports. A pin-road tuner is
// not asked.
enum class Recognition { ByMac, ByIdentity };

// One of the four ways into the plug-in: the road, and on the filter road how the tuner is recognised.
struct Way {
  Road road;
  Recognition recognition = Recognition::ByMac;
};
inline constexpr Way kAllWays[] = {
    {Road::PinA}, {Road::PinB}, {Road::Filter, Recognition::ByMac}, {Road::Filter, Recognition::ByIdentity}};

// The way as a test's name: "PinA", "PinB", "FilterMac", "FilterIdentity".
inline std::string WayName(Way way) {
  std::string name;
  bool capital = true;
  for (const char c : std::string(tools::RoadName(way.road))) {
    if (c == '-') {
      capital = true;
    } else {
      name += capital ? static_cast<char>(std::toupper(static_cast<unsigned char>(c))) : c;
      capital = false;
    }
  }
  if (way.road != Road::Filter) return name;
  return name + (way.recognition == Recognition::ByMac ? "Mac" : "Identity");
}
inline std::ostream& operator<<(std::ostream& out, Way way) { return out << WayName(way); }

inline bdaext::DeviceKind KindOf(Way way) {
  switch (way.road) {
    case Road::PinA:
      return bdaext::DeviceKind::PinSetA;
    case Road::PinB:
      return bdaext::DeviceKind::PinSetB;
    case Road::Filter:
      break;
  }
  return bdaext::DeviceKind::FilterIoctl;
}

// One tuner of the chosen way; the fakes are built in place since they neither move nor copy.
struct Tuner {
  explicit Tuner(Way way) {
    if (way.road != Road::Filter) {
      pin.emplace(tools::RoadSet(way.road));
      return;
    }
    filter.emplace();
    if (way.recognition == Recognition::ByIdentity) {
      filter->driver.SetMac({0x00, 0x18, 0xBD, 0x00, 0x00, 0x00});  // our prefix, no serial of ours
      filter->driver.SetIdentity(bdaext::kAcceptedVendorId, bdaext::kAcceptedProductId, bdaext::kAcceptedVariant);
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

// How many device handles a tuner of this way opens for itself.
inline int DeviceHandlesOf(Way way) { return way.road == Road::Filter ? 1 : 0; }

}  // namespace stress
