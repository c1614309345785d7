// One run of the simulator as the program and the simulation fuzzer make it (tools/run/run.h): what
// the run did reaches whoever asked for it, every host call and request in its stream's order, and
// the platform's functions are its own again once it is over.
#include <gtest/gtest.h>
#include <platform/platform.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/plugin_loader/linked_plugin.h"
#include "tools/run/run.h"
#include "tools/simulated_time/simulation.h"
#include "tools/trace/trace.h"

namespace run {
namespace {

// The user holds VOL+ for ten polls (examples/volume-held.json, whose trace says VOL+ six times).
constexpr const char* kVolumeHeld = R"({
  "device": { "road": "pin-b" },
  "remote": { "polls": ["none", "0x09", "held", "held", "held", "held", "held", "held", "held", "held", "held",
                        "held", "none"] },
  "host": { "actions": [ { "time": 1500, "do": "destroy" } ] }
})";

const tools::HostAction* HostActionOf(const tools::RecordedEvent& event) {
  return std::get_if<tools::HostAction>(&event.what);
}

// One run of the scenario in simulated time under `policy`, what it did given to `done` (null: to
// nobody).
RunResult RunVolumeHeld(tools::Recording* done, simtime::SchedulePolicy& policy = simtime::DefaultPolicy()) {
  const scenario::Scenario scenario = scenario::ParseScenario(kVolumeHeld);
  const plugin_loader::PluginExports plugin = plugin_loader::LinkedPlugin();
  RunRequest request;
  request.scenario = &scenario;
  request.plugin = &plugin;
  request.policy = &policy;
  // A hang must not return: the plug-in's threads are stuck.
  request.onHang = [](const std::string& sentence) {
    std::fprintf(stderr, "the run hangs: %s\n", sentence.c_str());
    std::abort();
  };
  request.done = done;
  tools::Trace quiet(tools::Trace::LineSink{}, tools::Trace::Format::Text);
  return RunOnce(request, quiet);
}

// The default order, counting per thread the steps that touched the driver, the host and the log.
class HostAndDriverSteps final : public simtime::SchedulePolicy {
 public:
  int Pick(const std::vector<int>& runnable, int current) override {
    holder_ = simtime::RunUntilBlockedPolicy().Pick(runnable, current);
    return holder_;
  }
  void Touch(simtime::Resource resource) override {
    for (auto kind :
         {simtime::footprint::Kind::Driver, simtime::footprint::Kind::Host, simtime::footprint::Kind::Log}) {
      if (resource == simtime::footprint::Of(kind)) ++touches[{holder_, kind}];
    }
  }
  std::map<std::pair<int, simtime::footprint::Kind>, int> touches;

 private:
  int holder_ = 1;
};

// What --schedules all orders by: each request touches the driver, on the host's thread (detection,
// the receiver switched on) and on the worker's (its polls); the host's state is touched by its own
// actions and by OnCommand on the worker's thread; the log, kept for whoever reads it, by both.
TEST(RunOnce, EachStepTellsThePolicyTheDriverTheHostAndTheLog) {
  using simtime::footprint::Kind;
  HostAndDriverSteps steps;
  tools::Recording done;
  ASSERT_EQ(RunVolumeHeld(&done, steps).code(), tools::kExitSuccess);
  for (const int thread : {1, 2}) {
    for (const Kind kind : {Kind::Driver, Kind::Host, Kind::Log}) {
      EXPECT_GT((steps.touches[{thread, kind}]), 0) << "thread " << thread << ", kind " << static_cast<int>(kind);
    }
  }
}

TEST(RunOnce, WhatTheRunDidReachesWhoeverAsks) {
  tools::Recording done;
  const RunResult result = RunVolumeHeld(&done);
  ASSERT_EQ(result.code(), tools::kExitSuccess) << result.sentence();
  // The host's calls in its order (the requests of detection come before creation's return), and
  // the worker's commands.
  std::vector<tools::HostAction::Kind> host;
  int commands = 0;
  int requests = 0;
  for (const tools::RecordedEvent& event : done.events) {
    const tools::HostAction* action = HostActionOf(event);
    if (action == nullptr) {
      ++requests;
    } else if (action->kind == tools::HostAction::Kind::Command) {
      EXPECT_EQ(event.stream, tools::Stream::Worker);
      EXPECT_EQ(action->name, "VOL+");
      ++commands;
    } else {
      EXPECT_EQ(event.stream, tools::Stream::Host);
      host.push_back(action->kind);
    }
  }
  EXPECT_EQ(host,
            (std::vector<tools::HostAction::Kind>{tools::HostAction::Kind::Create, tools::HostAction::Kind::Destroy}));
  EXPECT_EQ(commands, 6);
  EXPECT_GT(requests, 0);
}

TEST(RunOnce, ThePlatformsFunctionsAreItsOwnAgainOnceTheRunIsOver) {
  ASSERT_EQ(RunVolumeHeld(nullptr).code(), tools::kExitSuccess);
  const HANDLE event = CreateEventW(nullptr, TRUE, TRUE, nullptr);
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0);
  EXPECT_TRUE(CloseHandle(event));
}

}  // namespace
}  // namespace run
