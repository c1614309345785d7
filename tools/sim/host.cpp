// The host's side of a run: one thread that waits for each action's time and calls the plug-in as
// the host application does; the plug-in's worker calls back into OnCommand on its own thread. Each
// call and its result also go into the run's log, for --check.
#include "host.h"

#include <chrono>
#include <cstring>
#include <thread>

#include "device_model.h"
#include "replay_device.h"
#include "tools/trace/host_events.h"

namespace sim {
namespace {

using tools::Event;
using tools::HostAction;
using tools::HostEvent;
using tools::Trace;

// OnCommand may run while the host's thread is using the same trace and log. It changes no member
// of its own, and both pointers must outlive the plug-in's instance.
class SimHost : public bdaext::IBdaExtCallback {
 public:
  SimHost(Trace* trace, ReplayLog* log) : trace_(trace), log_(log) {}
  void OnCommand(const char* name) override {
    trace_->Emit(tools::CommandEvent(name));
    log_->Host(trace_->NowMs(), tools::CommandAction(name));
  }

 private:
  Trace* trace_;
  ReplayLog* log_;
};

HostAction DoDiSEqC(const Action& action, bdaext::IBdaExtInterface* instance, Trace& trace) {
  bdaext::DiSEqCCommand command{};
  std::copy(action.bytes.begin(), action.bytes.end(), command.message);
  command.length = action.length;
  command.count = action.count;
  command.pauseMs = action.pauseMs;
  // Emitted before the call, so that the requests it causes come after it in the trace.
  trace.Emit(tools::DiSEqCCallEvent(command, action.bytes.size(), action.note));
  // SendDiSEqC gets a writable pointer, so a copy is kept: the log then takes the command both as
  // sent and as the call left it.
  const bdaext::DiSEqCCommand sent = command;
  const bool result = instance->SendDiSEqC(&command);
  trace.Emit(tools::DiSEqCResultEvent(result, command, action.bytes.size()));
  return tools::DiSEqCAction(action.bytes, sent, result, command);
}

void OfflineInfo(const PluginExports& plugin, Trace& trace, ReplayLog& log) {
  // Taken before the call, so the log shows when it began and not when it returned.
  const double calledMs = trace.NowMs();
  bdaext::BdaExtInfo info{};
  const bool result = plugin.offlineInfo(nullptr, &info);
  trace.Emit(tools::InfoEvent("BdaExt_GetOfflineInfo", result, info));
  log.Host(calledMs, tools::InfoAction(HostAction::Kind::OfflineInfo, result, info));
}

std::unique_ptr<TunerModel> MakeTuner(const Scenario& scenario, Trace& trace, ReplayLog& log) {
  if (scenario.recording) return std::make_unique<ReplayTuner>(*scenario.recording, &trace, &log);
  return std::make_unique<SimTuner>(scenario, &trace);
}

}  // namespace

bool RunScenario(const Scenario& scenario, const PluginExports& plugin, Trace& trace, ReplayLog& log) {
  // Declared outside the block so that the callback outlives the tuner and the instance that uses
  // it.
  SimHost host(&trace, &log);
  bool referencesBack = true;
  std::optional<Road> detected;
  {
    std::unique_ptr<TunerModel> tuner = MakeTuner(scenario, trace, log);
    trace.Start();
    Event load = HostEvent("load", plugin.origin);
    trace.Emit(std::move(load));
    for (const Action& before : scenario.beforeCreation) {
      if (before.kind == Action::Kind::OfflineInfo) OfflineInfo(plugin, trace, log);
    }
    trace.Emit(HostEvent("BdaExt_CreateInstance2", scenario.callback ? "" : "(no callback)"));
    // The gate is closed across the creation and opened only when the result is in the trace and
    // the log. The simulated driver passes each request through it before answering.
    tuner->gate().Close();
    bdaext::IBdaExtInterface* instance = plugin.create(scenario.callback ? &host : nullptr, nullptr, tuner->filter());
    // Detection stops at the first road that answers, so the last request before the instance came
    // back went by the road the instance keeps (the worker's first requests, if any, take it too).
    if (instance != nullptr) detected = trace.lastRoad();
    Event created = HostEvent("BdaExt_CreateInstance2", instance != nullptr ? "-> instance" : "-> null (refused)");
    created.fields["instance"] = instance != nullptr;
    trace.Emit(std::move(created));
    HostAction creation;
    creation.callback = scenario.callback;
    creation.result = instance != nullptr;
    // The creation is logged at time 0, whatever the trace's clock says.
    log.Host(0, creation);
    tuner->gate().Open();

    // Action times count from here, after the creation has returned. Sleeping until an absolute
    // time avoids drift: with actions at 100 and 200 ms, a first call lasting 60 ms still leaves
    // the second at 200, while one lasting 150 makes it start at once, at about 250.
    const auto start = std::chrono::steady_clock::now();
    for (const Action& action : scenario.actions) {
      std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(action.timeMs));
      const double calledMs = trace.NowMs();
      // Needs no instance, so it comes before the null check and also works after a refused
      // creation or a destroy.
      if (action.kind == Action::Kind::OfflineInfo) {
        OfflineInfo(plugin, trace, log);
        continue;
      }
      if (instance == nullptr) {
        // A destroy without an instance passes silently, because PlanEnd adds one to a scenario
        // even if the creation is then refused.
        if (action.kind != Action::Kind::Destroy) trace.Emit(HostEvent("skipped", "(no instance)"));
        continue;
      }
      switch (action.kind) {
        case Action::Kind::DiSEqC:
          log.Host(calledMs, DoDiSEqC(action, instance, trace));
          break;
        case Action::Kind::GetInfo: {
          bdaext::BdaExtInfo info{};
          const bool result = instance->GetInfo(&info);
          trace.Emit(tools::InfoEvent("GetInfo", result, info));
          log.Host(calledMs, tools::InfoAction(HostAction::Kind::GetInfo, result, info));
          break;
        }
        case Action::Kind::Destroy: {
          trace.Emit(HostEvent("BdaExt_DestroyInstance", ""));
          plugin.destroy(instance);
          // Later actions now take the branch for a missing instance instead of calling a
          // destroyed object.
          instance = nullptr;
          trace.Emit(HostEvent("BdaExt_DestroyInstance", "-> returned"));
          HostAction destroyed;
          destroyed.kind = HostAction::Kind::Destroy;
          log.Host(calledMs, destroyed);
          break;
        }
        case Action::Kind::OfflineInfo:
          break;
      }
    }
    // Asked after the actions, when a destroy has had its chance to release references, and before
    // the block ends and takes the tuner with it.
    referencesBack = tuner->referencesBack();
    if (!referencesBack) trace.Emit(HostEvent("error", "the plug-in left references on the tuner's objects"));
  }
  trace.Summary(detected);
  // Reports only whether the references came back; a refused creation alone does not make the run
  // fail.
  return referencesBack;
}

}  // namespace sim
