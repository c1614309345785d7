// One tuner probed as the host would use it: the plug-in's instance created over the recording
// wrapper of the tuner filter, asked for its record, given the DiSEqC command and the time to listen
// to the remote that the user asked for, and destroyed through the export; then what the plug-in
// did, in a summary and one sentence.
#pragma once

#include <platform/platform.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "probed_plugin.h"
#include "recorder.h"
#include "tools/recording/recording.h"
#include "tools/trace/trace.h"

namespace probe {

// A DiSEqC command as the host's record carries it.
struct DiSEqCRequest {
  std::vector<std::uint8_t> bytes;  // 1 to 12
  std::int32_t count = 1;
  std::int32_t pauseMs = 0;
  std::string note;  // by name: what the composer notes beside the bytes' words
};

struct HostActions {
  std::optional<DiSEqCRequest> diseqc;
  std::chrono::milliseconds remote{0};  // how long to take the remote's commands, after the DiSEqC
  HANDLE interrupt = nullptr;           // an event that ends the listening early (Ctrl+C), or null
};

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
  Observations observations;
  // Everything from creation to destruction, for a recording; its origin is the caller's to fill.
  tools::Recording recording;
  std::string verdict;  // one sentence, the tuner named by the caller's label

  bool referencesBack() const { return leftBehind.empty() && misuse.empty() && filterCountBefore == filterCountAfter; }
};

// Probes `filter` (which the caller holds a reference on) and writes the trace, the summary and the
// verdict line. `label` names the tuner in the verdict ("tuner 0 \"...\"").
TunerResult ProbeTuner(const ProbedPlugin& plugin, IBaseFilter* filter, const HostActions& actions,
                       const std::string& label, tools::Trace& trace);

}  // namespace probe
