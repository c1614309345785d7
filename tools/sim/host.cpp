// The host's side of a run: one thread that waits for each action's time and calls the plug-in as
// the host application does; the plug-in's worker calls back into OnCommand on its own thread.
#include "host.h"

#include <chrono>
#include <thread>

#include "device_model.h"
#include "tools/common/host_events.h"

namespace sim {
namespace {

using tools::Event;
using tools::HostEvent;
using tools::Trace;

class SimHost : public bdaext::IBdaExtCallback {
 public:
  explicit SimHost(Trace* trace) : trace_(trace) {}
  void OnCommand(const char* name) override { trace_->Emit(tools::CommandEvent(name)); }

 private:
  Trace* trace_;
};

void DoDiSEqC(const Action& action, bdaext::IBdaExtInterface* instance, Trace& trace) {
  bdaext::DiSEqCCommand command{};
  std::copy(action.bytes.begin(), action.bytes.end(), command.message);
  command.length = action.length;
  command.count = action.count;
  command.pauseMs = action.pauseMs;
  trace.Emit(tools::DiSEqCCallEvent(command, action.bytes.size(), action.note));
  const bool result = instance->SendDiSEqC(&command);
  trace.Emit(tools::DiSEqCResultEvent(result, command, action.bytes.size()));
}

}  // namespace

bool RunScenario(const Scenario& scenario, const PluginExports& plugin, Trace& trace) {
  SimHost host(&trace);
  bool referencesBack = true;
  std::optional<Road> detected;
  {
    SimTuner tuner(scenario, &trace);
    trace.Start();
    Event load = HostEvent("load", plugin.origin);
    trace.Emit(std::move(load));
    trace.Emit(HostEvent("BdaExt_CreateInstance2", scenario.callback ? "" : "(no callback)"));
    tuner.gate().Close();
    bdaext::IBdaExtInterface* instance = plugin.create(scenario.callback ? &host : nullptr, nullptr, tuner.filter());
    // Detection stops at the first road that answers, so the last request before the instance came
    // back went by the road the instance keeps (the worker's first requests, if any, take it too).
    if (instance != nullptr) detected = trace.lastRoad();
    Event created = HostEvent("BdaExt_CreateInstance2", instance != nullptr ? "-> instance" : "-> null (refused)");
    created.fields["instance"] = instance != nullptr;
    trace.Emit(std::move(created));
    tuner.gate().Open();

    const auto start = std::chrono::steady_clock::now();
    for (const Action& action : scenario.actions) {
      std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(action.timeMs));
      if (action.kind == Action::Kind::OfflineInfo) {
        bdaext::BdaExtInfo info{};
        const bool result = plugin.offlineInfo(nullptr, &info);
        trace.Emit(tools::InfoEvent("BdaExt_GetOfflineInfo", result, info));
        continue;
      }
      if (instance == nullptr) {
        if (action.kind != Action::Kind::Destroy) trace.Emit(HostEvent("skipped", "(no instance)"));
        continue;
      }
      switch (action.kind) {
        case Action::Kind::DiSEqC:
          DoDiSEqC(action, instance, trace);
          break;
        case Action::Kind::GetInfo: {
          bdaext::BdaExtInfo info{};
          const bool result = instance->GetInfo(&info);
          trace.Emit(tools::InfoEvent("GetInfo", result, info));
          break;
        }
        case Action::Kind::Destroy:
          trace.Emit(HostEvent("BdaExt_DestroyInstance", ""));
          plugin.destroy(instance);
          instance = nullptr;
          trace.Emit(HostEvent("BdaExt_DestroyInstance", "-> returned"));
          break;
        case Action::Kind::OfflineInfo:
          break;
      }
    }
    referencesBack = tuner.referencesBack();
    if (!referencesBack) trace.Emit(HostEvent("error", "the plug-in left references on the tuner's objects"));
  }
  trace.Summary(detected);
  return referencesBack;
}

}  // namespace sim
