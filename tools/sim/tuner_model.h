// What the host needs of a simulated tuner, whether the driver model answers from a scenario or
// plays a recording back.
#pragma once

#include <platform/platform.h>

#include <memory>
#include <vector>

#include "fake_filter.h"
#include "request_gate.h"

namespace sim {

class TunerModel {
 public:
  virtual ~TunerModel() = default;
  virtual IBaseFilter* filter() = 0;
  virtual RequestGate& gate() = 0;
  // False when a COM object was left with references the plug-in took and did not give back, or
  // released one it did not hold.
  virtual bool referencesBack() const = 0;
};

// Whether the filter, its kernel object, pins and property sets are back at the reference they
// started with, none released below it, and no enumerator left alive.
template <class PropertySet>
bool ReferencesBack(const fakes::FakeFilter& filter, const fakes::FakeKsObject& ksObject,
                    const std::vector<std::unique_ptr<fakes::FakePin>>& pins,
                    const std::vector<std::unique_ptr<PropertySet>>& sets) {
  bool back = filter.refs() == fakes::kTestReference && !filter.overReleased() && filter.enumeratorsAlive() == 0 &&
              ksObject.refs() == fakes::kTestReference && !ksObject.overReleased();
  for (const auto& pin : pins) back = back && pin->refs() == fakes::kTestReference && !pin->overReleased();
  for (const auto& set : sets) back = back && set->refs() == fakes::kTestReference && !set->overReleased();
  return back;
}

}  // namespace sim
