// The host's side of a probe: the host's calls (tools/host_calls) in the order a host makes them, the
// listening to the remote between them, and what the plug-in left behind.
#include "tools/probe_run/probe_session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "tools/host_calls/host_calls.h"
#include "tools/host_calls/host_events.h"
#include "tools/probe_hooks/device_control_hook.h"
#include "tools/probe_hooks/wait_hooks.h"
#include "tools/probe_membrane/membrane.h"
#include "tools/probe_verdict/verdict.h"

namespace probe_run {
namespace {

using probe_capture::Recorder;
using probe_capture::RecordingCapture;
using probe_hooks::ProbedPlugin;
using probe_membrane::Membrane;
using probe_membrane::WrapperBase;
using probe_verdict::TunerResult;
using tools::HostEvent;

// The plug-in's worker starts at creation; its first request (the receiver switched on, or the
// first poll 100 ms later) comes well within this time, and the wait ends as soon as it has come.
constexpr std::chrono::milliseconds kWorkerStart{1000};

// The host's callback: every command name goes into the trace with its time, and into the recording.
class ProbeHost final : public bdaext::IBdaExtCallback {
 public:
  explicit ProbeHost(tools::HostCalls* calls) : calls_(calls) {}
  void OnCommand(const char* name) override {
    commands_.fetch_add(1);
    calls_->Command(name);
  }
  int commands() const { return commands_.load(); }

 private:
  tools::HostCalls* calls_;
  std::atomic<int> commands_{0};
};

// The count the object reports, by one AddRef and one Release of the probe's own.
ULONG CurrentCount(IBaseFilter* filter) {
  filter->AddRef();
  return filter->Release();
}

std::string SecondsText(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g s", static_cast<double>(duration.count()) / 1000);
  return text;
}

// Waits the given time with the thread's messages dispatched, as a host's thread would; false when
// `interrupt` was signalled first.
bool Listen(std::chrono::milliseconds duration, HANDLE interrupt) {
  const auto end = std::chrono::steady_clock::now() + duration;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    const DWORD handles = interrupt != nullptr ? 1 : 0;
    const DWORD woke = MsgWaitForMultipleObjects(handles, interrupt != nullptr ? &interrupt : nullptr, FALSE,
                                                 static_cast<DWORD>(left.count()), QS_ALLINPUT);
    if (handles == 1 && woke == WAIT_OBJECT_0) return false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

// The road the instance took, from what the plug-in kept when creation returned.
void FindRoad(const std::vector<Membrane::Held>& kept, const std::optional<tools::Road>& lastRoad,
              TunerResult& result) {
  for (const Membrane::Held& held : kept) {
    if (held.kind == WrapperBase::Kind::KsObject) {
      result.road = tools::Road::Filter;
      result.identifiedBy = result.observations.lastReadBeforeCreation;
      return;
    }
  }
  for (const Membrane::Held& held : kept) {
    if (held.kind == WrapperBase::Kind::PropertySet) {
      result.road = lastRoad && *lastRoad != tools::Road::Filter ? lastRoad : std::nullopt;
      result.pin = held.owner;
      return;
    }
  }
  result.road = lastRoad;
}

// What the instance is asked for once it exists, as the host would: its record, the DiSEqC command,
// the remote's commands for the time asked, then its destruction.
void UseInstance(tools::HostCalls& calls, bdaext::IBdaExtInterface* instance, const HostActions& actions,
                 Recorder& recorder, tools::Trace& trace, TunerResult& result) {
  recorder.WaitForWorker(kWorkerStart);
  calls.GetInfo(instance);
  if (const std::optional<DiSEqCRequest>& diseqc = actions.diseqc) {
    // The record's length says how many of the bytes it holds go out.
    const auto length =
        static_cast<std::int32_t>(std::min(diseqc->bytes.size(), bdaext::kDiSEqCCommandMessageCapacity));
    result.diseqcAccepted =
        calls.SendDiSEqC(instance, diseqc->bytes, length, diseqc->count, diseqc->pauseMs, diseqc->note);
  }
  if (actions.remote.count() > 0) {
    trace.Emit(HostEvent("listening", "to the remote for " + SecondsText(actions.remote) + ": press its keys now"));
    const double calledMs = trace.NowMs();
    result.listenedInFull = Listen(actions.remote, actions.interrupt);
    tools::HostAction window;
    window.kind = tools::HostAction::Kind::RemoteWindow;
    window.durationMs = trace.NowMs() - calledMs;
    recorder.capture().Host(std::move(window), calledMs);
    if (!result.listenedInFull) trace.Emit(HostEvent("listening", "-> interrupted"));
  }
  calls.Destroy(instance);
}

// The membrane closed once the instance is gone: what the plug-in still holds and what it misused.
// Wrappers it still holds outlive the probe's call, and so does what they point to.
void CloseMembrane(std::unique_ptr<Membrane> membrane, TunerResult& result) {
  membrane->Seal();
  for (const Membrane::Held& held : membrane->held()) {
    result.leftBehind.push_back(held.what + " (" + std::to_string(held.references) + " reference" +
                                (held.references == 1 ? "" : "s") + ")");
  }
  result.misuse = membrane->misuse();
  membrane->Leave();
  if (!result.leftBehind.empty()) static_cast<void>(membrane.release());
}

// The trace's note that the plug-in's waits cannot be recorded, and the recording made without them.
void WithoutWaits(const ProbedPlugin& plugin, RecordingCapture& capture, tools::Trace& trace) {
  capture.WithoutWaits();
  tools::Event event;
  event.source = "probe";
  event.text = plugin.waitsUntraced() + ": the plug-in's waits are not recorded";
  event.fields = {{"event", "waitsUntraced"}, {"reason", plugin.waitsUntraced()}};
  trace.Emit(std::move(event));
}

}  // namespace

TunerResult ProbeTuner(const ProbedPlugin& plugin, IBaseFilter* filter, const HostActions& actions,
                       const std::string& label, tools::Trace& trace) {
  TunerResult result;
  result.filterCountBefore = CurrentCount(filter);
  Recorder recorder(trace);
  RecordingCapture& capture = recorder.capture();
  // The instance is called through its vtable by slot, as a host built by another compiler calls it.
  tools::HostCalls calls(
      plugin.exports(), trace,
      [&capture](double calledMs, const tools::HostAction& action) { capture.Host(action, calledMs); },
      tools::InstanceCalls::BySlot);
  ProbeHost host(&calls);
  std::vector<Membrane::Held> kept;
  std::optional<tools::Road> lastRoad;
  if (!plugin.waitsTraced()) WithoutWaits(plugin, capture, trace);
  {
    const probe_hooks::DeviceControlRecording recording(&recorder);
    const probe_hooks::WaitRecording waits(&recorder);
    auto membrane = std::make_unique<Membrane>(&recorder);
    IBaseFilter* wrapped = membrane->Enter(filter);
    bdaext::IBdaExtInterface* instance = calls.Create(&host, wrapped,
                                                      {[&] { recorder.CreationStarts(); },
                                                       [&] {
                                                         lastRoad = trace.lastRoad();
                                                         kept = membrane->held();
                                                       }});
    recorder.CreationReturned();
    result.driven = instance != nullptr;
    if (instance != nullptr) UseInstance(calls, instance, actions, recorder, trace, result);
    CloseMembrane(std::move(membrane), result);
  }
  result.filterCountAfter = CurrentCount(filter);
  result.commands = host.commands();
  result.observations = recorder.observations();
  result.recording = capture.recording();
  FindRoad(kept, lastRoad, result);

  trace.Summary(result.driven ? result.road : std::nullopt);
  const probe_verdict::Verdict verdict =
      probe_verdict::Judge(result, label, plugin.deviceControlTraced() ? "" : plugin.untraced());
  result.verdict = verdict.text;
  trace.Line("verdict: " + verdict.text, verdict.fields);
  return result;
}

}  // namespace probe_run
