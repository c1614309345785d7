// The machine's BDA tuners as a host finds them: the system device enumerator over the BDA network
// tuner category, each moniker's friendly name and device path from its property bag, and the
// filter bound from the moniker when one is probed.
#pragma once

#include <platform/com_ptr.h>
#include <platform/platform.h>

#include <memory>
#include <string>
#include <vector>

namespace probe_run {

// KSCATEGORY_BDA_NETWORK_TUNER, {71985F48-1CA1-11D3-9CC8-00C04F7971E0}.
inline constexpr GUID kBdaNetworkTunerCategory = {
    0x71985F48, 0x1CA1, 0x11D3, {0x9C, 0xC8, 0x00, 0xC0, 0x4F, 0x79, 0x71, 0xE0}};

struct Tuner {
  std::string name;  // FriendlyName, UTF-8
  std::string path;  // DevicePath, when the driver gives one
  platform::ComPtr<IMoniker> moniker;
};

// The tuners in the enumerator's order. False, with a sentence in `error`, when the enumerator
// itself cannot be used; an empty list is no error.
bool FindTuners(std::vector<std::unique_ptr<Tuner>>& tuners, std::string& error);

// The tuner's filter, as BindToObject gives it; a failure is a sentence in `error` (without its full
// stop: the verdict ends it).
bool OpenTuner(const Tuner& tuner, platform::ComPtr<IBaseFilter>& filter, std::string& error);

}  // namespace probe_run
