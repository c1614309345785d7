// What the probe's tests share: the shipping DLL loaded as the probe loads it, a trace captured line
// by line, the timing-dependent parts of a trace masked as the simulator's trace tests mask them,
// and a fake tuner on each road.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <regex>
#include <string>
#include <vector>

#include "fakes/tuners.h"
#include "tools/plugin_loader/plugin_library.h"
#include "tools/probe_hooks/probed_plugin.h"
#include "tools/probe_run/probe_session.h"
#include "tools/request_words/names.h"
#include "tools/trace/trace.h"

namespace probe_test {

using tools::Road;

// The label the probe's tests give the fake tuner, as the probe names a tuner it found.
inline constexpr const char* kLabel = "tuner 0 \"fake\"";

inline std::unique_ptr<probe_hooks::ProbedPlugin> LoadShipped() {
  tools::Result<std::unique_ptr<probe_hooks::ProbedPlugin>> plugin =
      probe_hooks::ProbedPlugin::Load(plugin_loader::PluginBesideProgram());
  EXPECT_TRUE(plugin) << plugin.error().what();
  return plugin ? std::move(*plugin) : nullptr;
}

// A trace whose lines are kept for the test.
class CapturedTrace {
 public:
  explicit CapturedTrace(tools::Trace::Format format = tools::Trace::Format::Text)
      : trace_(
            [this](const std::string& line) {
              std::lock_guard<std::mutex> lock(mutex_);
              lines_.push_back(line);
            },
            format) {}
  tools::Trace& trace() { return trace_; }
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return lines_;
  }
  std::string text() const {
    std::string all;
    for (const std::string& line : lines()) all += line + "\n";
    return all;
  }
  // The text with the times as [T], the idle remote polls left out (how many fall between two
  // events depends on timing) and their number in the summary as #.
  std::string Masked() const {
    static const std::regex stamp(R"(^\[ *[0-9]+\.[0-9] ms\])");
    static const std::regex polls(R"(^remote polls: [0-9]+)");
    std::string masked;
    for (const std::string& line : lines()) {
      if (line.find(" -> no key ") != std::string::npos) continue;
      masked +=
          MaskPollCounts(std::regex_replace(std::regex_replace(line, stamp, "[T]"), polls, "remote polls: #")) + "\n";
    }
    return masked;
  }

  // The verdict's count of the remote polls, which depends on timing as the summary's does.
  static std::string MaskPollCounts(const std::string& text) {
    static const std::regex counts(R"([0-9]+ of its [0-9]+ remote polls)");
    return std::regex_replace(text, counts, "# of its # remote polls");
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
  tools::Trace trace_;
};

// One fake tuner on a road, with the checks every case ends with: each fake's references back
// where they began and the lent device handle still open.
class FakeTuner {
 public:
  explicit FakeTuner(Road road) : road_(road) {
    if (road == Road::Filter) {
      filterTuner_ = std::make_unique<fakes::FilterTuner>();
    } else {
      pinTuner_ = std::make_unique<fakes::PinTuner>(tools::RoadSet(road));
    }
  }
  IBaseFilter* filter() { return pinTuner_ ? &pinTuner_->filter : &filterTuner_->filter; }
  Road road() const { return road_; }
  bool refsAtStart() const {
    return pinTuner_ ? pinTuner_->refsAtStart() : filterTuner_->refsAtStart() && filterTuner_->handle.isOpen();
  }
  fakes::FakePropertySet& propertySet() { return pinTuner_->propertySet; }
  fakes::FakeFilterDriver& driver() { return filterTuner_->driver; }

 private:
  Road road_;
  std::unique_ptr<fakes::PinTuner> pinTuner_;
  std::unique_ptr<fakes::FilterTuner> filterTuner_;
};

}  // namespace probe_test
