// Ready-made tuners for the tests of both builds: a filter with one input pin answering a TunerExt
// set, a filter whose kernel handle leads to the vendor's driver, and another vendor's filter. Each owns its fakes, so
// a test can check their reference counts and the handle afterwards. The device handle is the platform's:
// "fake_device_handle.h" comes from fakes/native or fakes/win32, whichever the include path names.
#pragma once

#include <cstdint>
#include <vector>

#include "device/property_sets.h"
#include "fake_device_handle.h"
#include "fake_filter.h"
#include "fake_filter_driver.h"
#include "fake_property_set.h"

namespace fakes {

// A MAC address in the first of the accepted ranges.
inline const std::vector<std::uint8_t> kAcceptedMac = {0x00, 0x18, 0xBD, 0x5A, 0x18, 0x4D};

struct PinTuner {
  explicit PinTuner(const GUID& set) {
    propertySet.SupportTunerExt(set);
    filter.AddPin(&pin);
  }
  bool refsAtStart() const { return filter.referencesBack(); }

  FakePropertySet propertySet;
  FakePin pin{PINDIR_INPUT, &propertySet};
  FakeFilter filter;
};

struct FilterTuner {
  FilterTuner() {
    driver.SetMac(kAcceptedMac);
    filter.SetKsObject(&ksObject);
  }
  bool refsAtStart() const { return filter.referencesBack(); }

  FakeFilterDriver driver;
  DeviceHandle handle{&driver};
  FakeKsObject ksObject{handle.get()};
  FakeFilter filter;
};

// A tuner of another vendor: an input and an output pin whose property set answers no query, and a
// kernel handle whose driver gives a MAC address and an identity that are not the vendor's.
struct ForeignTuner {
  ForeignTuner() {
    driver.SetMac({0x00, 0x11, 0x22, 0x33, 0x44, 0x55});
    driver.SetIdentity(0x1234, 0x5678, 2);
    filter.AddPin(&input);
    filter.AddPin(&output);
    filter.SetKsObject(&ksObject);
  }
  bool refsAtStart() const { return filter.referencesBack(); }

  FakePropertySet otherVendor;  // answers no query
  FakePin input{PINDIR_INPUT, &otherVendor};
  FakePin output{PINDIR_OUTPUT, &otherVendor};
  FakeFilterDriver driver;
  DeviceHandle handle{&driver};
  FakeKsObject ksObject{handle.get()};
  FakeFilter filter;
};

}  // namespace fakes
