// What one tuner's probe found: whether the plug-in drives it and how, what it did with the host's
// command and the remote, what it left behind on the tuner's objects, what the filter showed it, and
// the recording of it all, for the verdict and the caller.
#pragma once

#include <platform/platform.h>

#include <optional>
#include <string>
#include <vector>

#include "tools/driver_request/driver_request.h"
#include "tools/request_words/names.h"
#include "tools/probe_capture/recorder.h"
#include "tools/recording/recording.h"

namespace probe_verdict {

struct TunerResult {
  bool driven = false;  // the plug-in returned an instance
  std::optional<tools::Road> road;
  int pin = tools::kUnknownPin;                 // pin roads: the pin whose IKsPropertySet it kept
  std::optional<tools::Property> identifiedBy;  // filter road: FilterMac or FilterDeviceId
  std::optional<bool> diseqcAccepted;
  int commands = 0;  // OnCommand calls
  bool listenedInFull = true;
  // References the plug-in still held on the tuner's objects after its instance was destroyed, and
  // releases or calls it made on objects it no longer held.
  std::vector<std::string> leftBehind;
  std::vector<std::string> misuse;
  // The filter's reference count as its own AddRef and Release told it, before and after.
  ULONG filterCountBefore = 0;
  ULONG filterCountAfter = 0;
  probe_capture::Observations observations;
  // Everything from creation to destruction, for a recording; its origin is the caller's to fill.
  tools::Recording recording;
  std::string verdict;  // one sentence, the tuner named by the caller's label

  bool referencesBack() const { return leftBehind.empty() && misuse.empty() && filterCountBefore == filterCountAfter; }
};

}  // namespace probe_verdict
