// The host's side of a run: its thread waits for each action's time and calls the plug-in as the host
// application does; the plug-in's worker calls back into OnCommand on its own thread, where the
// actions planned for a command run. Each call and its result also go into the run's log, for
// --check.
#include "tools/run/simulated_host.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

#include "tools/host_calls/host_calls.h"
#include "tools/host_calls/host_events.h"
#include "tools/simulated_time/footprint.h"
#include "tools/tuner/replayed_tuner.h"
#include "tools/tuner/simulated_tuner.h"

namespace run {
namespace {

using plugin_loader::PluginExports;
using scenario::Action;
using scenario::Scenario;
using simtime::Simulation;
using tools::HostEvent;
using tools::Road;
using tools::Say;
using tools::Trace;
using tuner::RequestGate;
using tuner::TunerModel;

// The host's state, for the order of the steps that reach it (footprint.h).
constexpr simtime::Resource kHostState = simtime::footprint::Of(simtime::footprint::Kind::Host);
// The driver, whose last road the trace holds.
constexpr simtime::Resource kDriver = simtime::footprint::Of(simtime::footprint::Kind::Driver);

void Touch(Simulation* simulation, simtime::Resource resource) {
  if (simulation != nullptr) simulation->Touch(resource);
}

std::unique_ptr<TunerModel> MakeTuner(const Scenario& scenario, Trace& trace, tools::RunLog& log,
                                      Simulation* simulation) {
  if (scenario.recording) return std::make_unique<tuner::ReplayTuner>(*scenario.recording, &trace, &log, simulation);
  return std::make_unique<tuner::SimTuner>(scenario, &trace, &log, simulation);
}

// The host: its instance, its callback, and its actions, from its own thread or from inside
// OnCommand on the worker's.
class SimHost : public bdaext::IBdaExtCallback {
 public:
  SimHost(const Scenario& scenario, tools::HostCalls* calls, Trace* trace, Simulation* simulation)
      : calls_(calls), trace_(trace), simulation_(simulation), planned_(scenario.onCommand) {}

  void OnCommand(const char* name) override {
    // The host's state is touched as the callback comes in and as it returns, by the guard.
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++commandsInProgress_;
    }
    {
      Simulation::Inside inside(simulation_, "inside OnCommand", kHostState);
      calls_->Command(name);
      for (std::size_t i = 0; i < planned_.size(); ++i) {
        if (planned_[i].onCommand != (name != nullptr ? name : "") || done_[i]) continue;
        done_[i] = true;
        Act(planned_[i]);
      }
    }
    std::lock_guard<std::mutex> lock(mutex_);
    --commandsInProgress_;
    returned_.notify_all();
  }

  void SetInstance(bdaext::IBdaExtInterface* instance) {
    Touch(simulation_, kHostState);
    instance_.store(instance);
  }
  void SetGate(RequestGate* gate) { gate_ = gate; }

  // One action on the instance, by whichever thread the host acts on.
  void Act(const Action& action) {
    Touch(simulation_, kHostState);
    if (action.kind == Action::Kind::OfflineInfo) {
      calls_->OfflineInfo();
      return;
    }
    bdaext::IBdaExtInterface* instance = instance_.load();
    if (instance == nullptr) {
      if (action.kind != Action::Kind::Destroy) Say(*trace_, [&] { return HostEvent("skipped", "(no instance)"); });
      return;
    }
    switch (action.kind) {
      case Action::Kind::DiSEqC: {
        CallOnInstance call(*this);
        Simulation::Inside inside(simulation_, "inside SendDiSEqC");
        calls_->SendDiSEqC(instance, action.bytes, action.length, action.count, action.pauseMs, action.note);
        break;
      }
      case Action::Kind::GetInfo: {
        CallOnInstance call(*this);
        Simulation::Inside inside(simulation_, "inside GetInfo");
        calls_->GetInfo(instance);
        break;
      }
      case Action::Kind::Destroy: {
        // Once only, whichever thread comes first.
        if (instance_.exchange(nullptr) == nullptr) return;
        {
          // A host does not pull the instance from under a call its other thread is making on it
          // (destruction from inside OnCommand while the host's thread is in SendDiSEqC): the thread
          // inside that call destroys the instance as the call returns.
          std::unique_lock<std::mutex> lock(mutex_);
          if (callsInProgress_ > 0) {
            heldBack_ = instance;
            lock.unlock();
            Say(*trace_, [] {
              return HostEvent("BdaExt_DestroyInstance", "held back until the host's call on the instance returns");
            });
            return;
          }
        }
        Destroy(instance);
        break;
      }
      case Action::Kind::OfflineInfo:
        break;
    }
  }

  void Destroy(bdaext::IBdaExtInterface* instance) {
    Simulation::Inside inside(simulation_, "inside BdaExt_DestroyInstance");
    calls_->Destroy(instance, {nullptr, [this] {
                                 if (gate_ != nullptr) gate_->MarkDestroyed();
                               }});
  }

  // A call on the instance in progress, by whichever thread; the last to return carries out a
  // destruction held back meanwhile.
  class CallOnInstance {
   public:
    explicit CallOnInstance(SimHost& host) : host_(host) {
      Touch(host_.simulation_, kHostState);
      std::lock_guard<std::mutex> lock(host_.mutex_);
      ++host_.callsInProgress_;
    }
    CallOnInstance(const CallOnInstance&) = delete;
    CallOnInstance& operator=(const CallOnInstance&) = delete;
    ~CallOnInstance() {
      bdaext::IBdaExtInterface* heldBack = nullptr;
      Touch(host_.simulation_, kHostState);
      {
        std::lock_guard<std::mutex> lock(host_.mutex_);
        if (--host_.callsInProgress_ == 0) std::swap(heldBack, host_.heldBack_);
      }
      if (heldBack != nullptr) host_.Destroy(heldBack);
    }

   private:
    SimHost& host_;
  };

  // In real time: until no OnCommand is in progress, so that a worker that destroyed its instance
  // from inside one has left the tuner's objects before they go.
  void AwaitCommandsReturned() {
    std::unique_lock<std::mutex> lock(mutex_);
    returned_.wait(lock, [this] { return commandsInProgress_ == 0; });
  }

 private:
  tools::HostCalls* calls_;
  Trace* trace_;
  Simulation* simulation_;
  const std::vector<Action>& planned_;
  std::vector<bool> done_ = std::vector<bool>(planned_.size(), false);
  std::atomic<bdaext::IBdaExtInterface*> instance_{nullptr};
  RequestGate* gate_ = nullptr;
  std::mutex mutex_;
  std::condition_variable returned_;
  int commandsInProgress_ = 0;
  int callsInProgress_ = 0;                       // SendDiSEqC and GetInfo
  bdaext::IBdaExtInterface* heldBack_ = nullptr;  // a destruction asked for during one of them
};

}  // namespace

std::optional<std::string> RunScenario(const Scenario& scenario, const PluginExports& plugin, Trace& trace,
                                       tools::RunLog& log, Simulation* simulation) {
  // The host's calls go on record straight into the run's log, which traces their returns too.
  tools::HostCalls calls(plugin, trace, log, tools::InstanceCalls::Virtual);
  SimHost host(scenario, &calls, &trace, simulation);
  std::string fault;
  std::optional<Road> detected;
  {
    std::unique_ptr<TunerModel> tuner = MakeTuner(scenario, trace, log, simulation);
    host.SetGate(&tuner->gate());
    trace.Start();
    Say(trace, [&] { return HostEvent("load", plugin.origin); });
    for (const Action& before : scenario.beforeCreation) {
      if (before.kind == Action::Kind::OfflineInfo) calls.OfflineInfo();
    }
    bdaext::IBdaExtInterface* instance = nullptr;
    {
      Simulation::Inside inside(simulation, "inside BdaExt_CreateInstance2");
      // Detection stops at the first road that answers, so the last request before the instance
      // came back went by the road the instance keeps (the worker's first requests, if any, take it
      // too, but wait at the gate until creation's return is traced).
      instance = calls.Create(scenario.callback ? &host : nullptr, tuner->filter(),
                              {[&] { tuner->gate().Close(); },
                               [&] {
                                 Touch(simulation, kDriver);
                                 detected = trace.lastRoad();
                               }});
    }
    if (instance == nullptr) detected.reset();
    host.SetInstance(instance);
    tuner->gate().Open();

    const auto start = std::chrono::steady_clock::now();
    for (const Action& action : scenario.actions) {
      if (simulation != nullptr) {
        simulation->SleepUntilMs(action.timeMs);
      } else {
        std::this_thread::sleep_until(start + std::chrono::duration<double, std::milli>(action.timeMs));
      }
      host.Act(action);
    }
    if (simulation != nullptr) {
      simulation->AwaitPluginThreads(kLongestEndMs);
    } else {
      host.AwaitCommandsReturned();
    }
    if (!tuner->referencesBack()) fault = "the plug-in left references on the tuner's objects";
    if (const int late = tuner->gate().lateRequests(); late > 0) {
      if (!fault.empty()) fault += ", and ";
      fault += "the plug-in made " + std::to_string(late) + " request" + (late == 1 ? "" : "s") +
               " of the driver after BdaExt_DestroyInstance returned";
    }
    if (!fault.empty()) Say(trace, [&] { return HostEvent("error", fault); });
  }
  trace.Summary(detected);
  if (fault.empty()) return std::nullopt;
  return fault;
}

}  // namespace run
