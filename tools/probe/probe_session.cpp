// The host's side of a probe. The instance is called through its vtable by slot, as a host built
// by another compiler calls it, and destroyed through the exported function only.
#include "probe_session.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <memory>

#include "device_control_hook.h"
#include "membrane.h"
#include "tools/trace/host_events.h"
#include "verdict.h"
#include "wait_hooks.h"

namespace probe {
namespace {

using tools::HostEvent;

// The plug-in's worker starts at creation; its first request (the receiver switched on, or the
// first poll 100 ms later) comes well within this time, and the wait ends as soon as it has come.
constexpr std::chrono::milliseconds kWorkerStart{1000};

// Positions in the instance's vtable, counted from 0. They have to follow the order in which the
// interface declares its virtual methods; a wrong number would call another method with the wrong
// arguments.
constexpr int kGetInfoSlot = 0;
constexpr int kSendDiSEqCSlot = 5;

// The first word of the object points to its vtable, an array of function pointers: one read gives
// the table, the second the entry. The instance must not be null, which ProbeTuner checks before
// any call through here.
void* Slot(bdaext::IBdaExtInterface* instance, int slot) {
  return (*reinterpret_cast<void* const* const*>(instance))[slot];
}

// The object is passed as an ordinary first argument, which is where a 64-bit Windows method
// expects its `this`.
bool CallGetInfo(bdaext::IBdaExtInterface* instance, bdaext::BdaExtInfo* info) {
  using Fn = bool (*)(void* self, bdaext::BdaExtInfo* info);
  return reinterpret_cast<Fn>(Slot(instance, kGetInfoSlot))(instance, info);
}

bool CallSendDiSEqC(bdaext::IBdaExtInterface* instance, bdaext::DiSEqCCommand* command) {
  using Fn = bool (*)(void* self, bdaext::DiSEqCCommand* command);
  return reinterpret_cast<Fn>(Slot(instance, kSendDiSEqCSlot))(instance, command);
}

// `result` keeps its default for the actions that have no outcome to report, such as the remote
// window and the destruction.
tools::HostAction Action(tools::HostAction::Kind kind, bool result = false) {
  tools::HostAction action;
  action.kind = kind;
  action.result = result;
  return action;
}

// The host's callback: every command name goes into the trace with its time, and into the recording.
class ProbeHost final : public bdaext::IBdaExtCallback {
 public:
  // The recorder is borrowed and has to outlive the host; ProbeTuner declares it first for that
  // reason.
  explicit ProbeHost(Recorder* recorder) : recorder_(recorder) {}
  void OnCommand(const char* name) override {
    // Taken before anything is written, so the recording holds the time the command came in and
    // not the time its trace line was done.
    const double calledMs = recorder_->trace().NowMs();
    commands_.fetch_add(1);
    recorder_->trace().Emit(tools::CommandEvent(name));
    recorder_->capture().Host(tools::CommandAction(name), calledMs);
  }
  int commands() const { return commands_.load(); }

 private:
  Recorder* recorder_;
  // Atomic, so that a command may arrive on another thread than the one that reads the count.
  std::atomic<int> commands_{0};
};

// The count the object reports, by one AddRef and one Release of the probe's own.
ULONG CurrentCount(IBaseFilter* filter) {
  // The pair leaves the count as it was: from 3 it goes to 4, and Release returns 3. ProbeTuner
  // takes it before and after the run so that the two can be compared.
  filter->AddRef();
  return filter->Release();
}

// %g drops trailing zeros: 30000 ms reads "30 s" and 1500 ms "1.5 s".
std::string SecondsText(std::chrono::milliseconds duration) {
  char text[32];
  std::snprintf(text, sizeof(text), "%g s", static_cast<double>(duration.count()) / 1000);
  return text;
}

// Waits the given time with the thread's messages dispatched, as a host's thread would; false when
// `interrupt` was signalled first.
bool Listen(std::chrono::milliseconds duration, HANDLE interrupt) {
  // The end is fixed once, and each round waits only for what is left, so messages that wake the
  // thread do not lengthen the window.
  const auto end = std::chrono::steady_clock::now() + duration;
  while (true) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    const DWORD handles = interrupt != nullptr ? 1 : 0;
    const DWORD woke = MsgWaitForMultipleObjects(handles, interrupt != nullptr ? &interrupt : nullptr, FALSE,
                                                 static_cast<DWORD>(left.count()), QS_ALLINPUT);
    // With no handle passed, WAIT_OBJECT_0 means that a message has arrived, so the value counts
    // as the interrupt only when there is a handle.
    if (handles == 1 && woke == WAIT_OBJECT_0) return false;
    MSG message;
    // Empties the queue before waiting again: the wait wakes for new input only, so a message
    // already seen but left behind would lie there until the next one came.
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) != FALSE) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
}

void SendCommand(bdaext::IBdaExtInterface* instance, const DiSEqCRequest& request, Recorder& recorder,
                 TunerResult& result) {
  bdaext::DiSEqCCommand command{};
  // Never more than the message array holds; the bytes past `length` stay zero from the
  // initialisation above.
  const std::size_t length = std::min(request.bytes.size(), bdaext::kDiSEqCCommandMessageCapacity);
  const auto shown = static_cast<std::ptrdiff_t>(length);
  std::copy(request.bytes.begin(), request.bytes.begin() + shown, command.message);
  command.length = static_cast<std::int32_t>(length);
  command.count = request.count;
  command.pauseMs = request.pauseMs;
  tools::Trace& trace = recorder.trace();
  const double calledMs = trace.NowMs();
  trace.Emit(tools::DiSEqCCallEvent(command, length, request.note));
  // The plug-in gets a pointer to `command` and can write to it. This copy keeps what was sent, so
  // the recording can hold the command both before and after the call.
  const bdaext::DiSEqCCommand sent = command;
  const bool accepted = CallSendDiSEqC(instance, &command);
  trace.Emit(tools::DiSEqCResultEvent(accepted, command, length));
  result.diseqcAccepted = accepted;
  std::vector<std::uint8_t> given(request.bytes.begin(), request.bytes.begin() + shown);
  recorder.capture().Host(tools::DiSEqCAction(std::move(given), sent, accepted, command), calledMs);
}

// The road the instance took, from what the plug-in kept when creation returned.
void FindRoad(const std::vector<Membrane::Held>& kept, const std::optional<tools::Road>& lastRoad,
              TunerResult& result) {
  // The whole list is searched for a KS object first, so one that was kept decides the road
  // wherever it stands among the property sets. `result.observations` must be filled in by now.
  for (const Membrane::Held& held : kept) {
    if (held.kind == WrapperBase::Kind::KsObject) {
      result.road = tools::Road::Filter;
      result.identifiedBy = result.observations.lastReadBeforeCreation;
      return;
    }
  }
  for (const Membrane::Held& held : kept) {
    if (held.kind == WrapperBase::Kind::PropertySet) {
      // A kept property set does not fit the filter road, so if that was the last one traced, the
      // road is left unknown rather than guessed.
      result.road = lastRoad && *lastRoad != tools::Road::Filter ? lastRoad : std::nullopt;
      result.pin = held.owner;
      return;
    }
  }
  // Nothing that was kept tells the road, so the last one traced stands, or none.
  result.road = lastRoad;
}

}  // namespace

// Runs one tuner from creation to verdict: wraps the filter, creates the instance, asks for its
// info, sends the command and listens if asked to, destroys the instance, then looks at what is
// still held. Each host call has its time taken before it and its recording entry made after it,
// when the result is known. If creation fails, the calls on the instance are skipped, but the
// clean-up, the counts and the verdict still follow.
TunerResult ProbeTuner(const ProbedPlugin& plugin, IBaseFilter* filter, const HostActions& actions,
                       const std::string& label, tools::Trace& trace) {
  TunerResult result;
  const tools::PluginExports& exports = plugin.exports();
  result.filterCountBefore = CurrentCount(filter);
  Recorder recorder(trace);
  ProbeHost host(&recorder);
  RecordingCapture& capture = recorder.capture();
  std::vector<Membrane::Held> kept;
  std::optional<tools::Road> lastRoad;
  // The run goes on without traced waits; the recording and the trace are both told, so a reader
  // does not take their absence for a plug-in that never waits.
  if (!plugin.waitsTraced()) {
    capture.WithoutWaits();
    tools::Event event;
    event.source = "probe";
    event.text = plugin.waitsUntraced() + ": the plug-in's waits are not recorded";
    event.fields = {{"event", "waitsUntraced"}, {"reason", plugin.waitsUntraced()}};
    trace.Emit(std::move(event));
  }
  {
    // These two live to the end of the block, so they span creation, every call and destruction.
    // The membrane is declared after them and so goes before them.
    const DeviceControlRecording recording(&recorder);
    const WaitRecording waits(&recorder);
    auto membrane = std::make_unique<Membrane>(&recorder);
    IBaseFilter* wrapped = membrane->Enter(filter);

    trace.Emit(HostEvent("BdaExt_CreateInstance2", ""));
    const double creationMs = trace.NowMs();
    recorder.CreationStarts();
    bdaext::IBdaExtInterface* instance = exports.create(&host, nullptr, wrapped);
    // Read as soon as creation has returned: the later calls and the worker could change both, and
    // FindRoad needs them as creation left them.
    lastRoad = trace.lastRoad();
    kept = membrane->held();
    trace.Emit(tools::CreationEvent(instance != nullptr));
    capture.Host(Action(tools::HostAction::Kind::Create, instance != nullptr), creationMs);
    recorder.CreationReturned();

    if (instance != nullptr) {
      result.driven = true;
      recorder.WaitForWorker(kWorkerStart);
      bdaext::BdaExtInfo info{};
      double calledMs = trace.NowMs();
      const bool gotInfo = CallGetInfo(instance, &info);
      trace.Emit(tools::InfoEvent("GetInfo", gotInfo, info));
      capture.Host(tools::InfoAction(tools::HostAction::Kind::GetInfo, gotInfo, info), calledMs);
      if (actions.diseqc) SendCommand(instance, *actions.diseqc, recorder, result);
      if (actions.remote.count() > 0) {
        trace.Emit(HostEvent("listening", "to the remote for " + SecondsText(actions.remote) + ": press its keys now"));
        calledMs = trace.NowMs();
        result.listenedInFull = Listen(actions.remote, actions.interrupt);
        tools::HostAction window = Action(tools::HostAction::Kind::RemoteWindow);
        // The time really spent: a 30 s window interrupted after 4 s is recorded as about 4000 ms.
        window.durationMs = trace.NowMs() - calledMs;
        capture.Host(std::move(window), calledMs);
        if (!result.listenedInFull) trace.Emit(HostEvent("listening", "-> interrupted"));
      }
      trace.Emit(HostEvent("BdaExt_DestroyInstance", ""));
      calledMs = trace.NowMs();
      // The last use of the instance, reached after an interrupted listening as well.
      exports.destroy(instance);
      trace.Emit(tools::DestructionEvent());
      capture.Host(Action(tools::HostAction::Kind::Destroy), calledMs);
    }

    membrane->Seal();
    // The instance is gone by now, or was never created, so whatever is still held was left
    // behind.
    for (const Membrane::Held& held : membrane->held()) {
      result.leftBehind.push_back(held.what + " (" + std::to_string(held.references) + " reference" +
                                  (held.references == 1 ? "" : "s") + ")");
    }
    result.misuse = membrane->misuse();
    membrane->Leave();
    // Wrappers the plug-in still holds must outlive this call, and so must what they point to.
    if (!result.leftBehind.empty()) static_cast<void>(membrane.release());
  }
  result.filterCountAfter = CurrentCount(filter);
  result.commands = host.commands();
  result.observations = recorder.observations();
  result.recording = capture.recording();
  // Has to follow the copying of the observations above, as the filter road takes `identifiedBy`
  // from them.
  FindRoad(kept, lastRoad, result);

  // After a failed creation `result.road` may still hold the last road traced; the summary is then
  // given none.
  trace.Summary(result.driven ? result.road : std::nullopt);
  // Judges the finished result, so every field above must be set first. The last argument is empty
  // when device control was traced, otherwise the reason it was not.
  const Verdict verdict = Judge(result, label, plugin.deviceControlTraced() ? "" : plugin.untraced());
  result.verdict = verdict.text;
  trace.Line("verdict: " + verdict.text, verdict.fields);
  return result;
}

}  // namespace probe
