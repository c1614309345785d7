// The host's side of a run: one thread that waits for each action's time and calls the plug-in as
// the host application does; the plug-in's worker calls back into OnCommand on its own thread.
#include "host.h"

#include <chrono>
#include <thread>

#include "device_model.h"
#include "names.h"

namespace sim {
namespace {

class SimHost : public bdaext::IBdaExtCallback {
 public:
  explicit SimHost(Trace* trace) : trace_(trace) {}
  void OnCommand(const char* name) override {
    Event event;
    event.source = "plugin";
    const std::string text = name == nullptr ? "(null)" : name;
    event.text = "OnCommand \"" + text + "\"";
    event.fields = {{"event", "OnCommand"}, {"name", text}};
    event.command = text;
    trace_->Emit(std::move(event));
  }

 private:
  Trace* trace_;
};

Event HostEvent(const std::string& verb, const std::string& details) {
  Event event;
  event.source = "host";
  event.text = details.empty() ? verb : verb + " " + details;
  event.fields = {{"event", verb}};
  return event;
}

std::string RecordText(const bdaext::BdaExtInfo& info) {
  return Hex(reinterpret_cast<const std::uint8_t*>(&info), sizeof(info));
}

void DoDiSEqC(const Action& action, bdaext::IBdaExtInterface* instance, Trace& trace) {
  bdaext::DiSEqCCommand command{};
  std::copy(action.bytes.begin(), action.bytes.end(), command.message);
  command.length = action.length;
  command.count = action.count;
  command.pauseMs = action.pauseMs;
  const std::string bytes = Hex(command.message, action.bytes.size());
  Event call =
      HostEvent("SendDiSEqC", bytes + " length " + std::to_string(action.length) + " count " +
                                  std::to_string(action.count) + " pause " + std::to_string(action.pauseMs) + " ms");
  call.fields.update(
      {{"bytes", bytes}, {"length", action.length}, {"count", action.count}, {"pauseMs", action.pauseMs}});
  trace.Emit(std::move(call));
  const bool result = instance->SendDiSEqC(&command);
  const std::string after = Hex(command.message, action.bytes.size());
  Event done = HostEvent("SendDiSEqC", std::string("-> ") + (result ? "true" : "false") + ", record now " + after);
  done.fields.update({{"returned", result}, {"recordAfter", after}});
  trace.Emit(std::move(done));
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
        Event event =
            HostEvent("BdaExt_GetOfflineInfo", std::string("-> ") + (result ? "true " : "false ") + RecordText(info));
        event.fields["record"] = RecordText(info);
        trace.Emit(std::move(event));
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
          Event event = HostEvent("GetInfo", std::string("-> ") + (result ? "true " : "false ") + RecordText(info));
          event.fields["record"] = RecordText(info);
          trace.Emit(std::move(event));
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
