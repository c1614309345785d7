// The fixture of the probe's recording tests: the shipping DLL loaded as the probe loads it, and a
// recording made of a fake tuner by the code bdaext-probe --record runs.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "probe_fixture.h"
#include "tools/probe/options.h"
#include "tools/probe_capture/recording_file.h"
#include "tools/probe_capture/recording_origin.h"
#include "tools/probe_run/probe_session.h"

namespace probe_test {

// A DiSEqC command by name, sent `count` times with `pauseMs` between.
inline probe_run::DiSEqCRequest Command(const char* name, int count, int pauseMs) {
  probe_run::DiSEqCRequest request = probe::ParseDiSEqC(name);
  request.count = count;
  request.pauseMs = pauseMs;
  return request;
}

// One committed recording: the fake tuner, and what the host does with it.
struct Case {
  const char* name;  // tests/sim/recorded/<name>.json
  std::function<IBaseFilter*()> tuner;
  probe_run::HostActions actions;
};

class ProbeRecording : public testing::Test {
 protected:
  void SetUp() override {
    plugin_ = probe_test::LoadShipped();
    ASSERT_TRUE(plugin_);
    tools::Result<probe_capture::PluginFile> described = probe_capture::DescribePluginFile(plugin_->path());
    ASSERT_TRUE(described) << described.error().what();
    pluginFile_ = *described;
    offline_.result = plugin_->exports().offlineInfo(nullptr, &offline_.info);
  }

  // The recording as bdaext-probe --record writes it for tuner 0, and the trace it printed meanwhile.
  tools::Recording Record(const Case& c, IBaseFilter* filter, CapturedTrace& captured) {
    captured.trace().Start();
    const std::string label = std::string("tuner 0 \"fake ") + c.name + "\"";
    probe_verdict::TunerResult result = probe_run::ProbeTuner(*plugin_, filter, c.actions, label, captured.trace());
    EXPECT_TRUE(result.referencesBack());
    return probe_capture::FinishRecording(std::move(result.recording), offline_, pluginFile_, label,
                                          std::string("fake ") + c.name, std::string("\\\\?\\fake#") + c.name);
  }
  tools::Recording Record(const Case& c, IBaseFilter* filter) {
    CapturedTrace captured;
    return Record(c, filter, captured);
  }

  std::unique_ptr<probe_hooks::ProbedPlugin> plugin_;
  probe_capture::PluginFile pluginFile_;
  probe_capture::OfflineInfo offline_;
};

}  // namespace probe_test
