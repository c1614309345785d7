// The machine's BDA tuners as a host finds them: the system device enumerator over the BDA network
// tuner category, each moniker's friendly name and device path from its property bag, and the
// filter bound from the moniker when one is probed.
#pragma once

#include <platform/com_ptr.h>
#include <platform/platform.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/command_line/result.h"

namespace probe_run {

// KSCATEGORY_BDA_NETWORK_TUNER, {71985F48-1CA1-11D3-9CC8-00C04F7971E0}.
inline constexpr GUID kBdaNetworkTunerCategory = {
    0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

struct Tuner {
  std::string name;  // FriendlyName, UTF-8
  std::string path;  // DevicePath, when the driver gives one
  platform::ComPtr<IMoniker> moniker;
};

using Tuners = std::vector<std::unique_ptr<Tuner>>;

// The tuners in the enumerator's order; the ToolError (kExitNotDriven) when the enumerator itself
// cannot be used. An empty list is no error.
tools::Result<Tuners> FindTuners();

// The tuner's filter into `filter`, as BindToObject gives it (a ComPtr is not moved, so it is filled
// in place); else the ToolError (kExitNotDriven: a tuner that cannot be opened is not driven) with
// its sentence without its full stop, which the verdict ends.
std::optional<tools::ToolError> OpenTuner(const Tuner& tuner, platform::ComPtr<IBaseFilter>& filter);

}  // namespace probe_run
