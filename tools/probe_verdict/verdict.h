// The probe's verdict on one tuner in one sentence, and the same as JSON: whether the plug-in drives
// it and by which road, or what the filter answered that made the plug-in refuse it; whether the
// command was accepted; whether every reference came back.
#pragma once

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "tools/probe_verdict/tuner_result.h"

namespace probe_verdict {

struct Verdict {
  std::string text;
  nlohmann::json fields;
};

// `untraced` is why the filter road's requests could not be traced, or empty.
Verdict Judge(const TunerResult& result, const std::string& label, const std::string& untraced);

// Why the plug-in refused the filter, one phrase per finding ("input pin 0 has no IKsPropertySet").
std::vector<std::string> RefusalReasons(const probe_capture::Observations& observations);

}  // namespace probe_verdict
