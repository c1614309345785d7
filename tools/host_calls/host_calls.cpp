// Each call as the host makes it: the call's event, the call, its return's event, then the record.
#include "tools/host_calls/host_calls.h"

#include <algorithm>

#include "tools/host_calls/host_events.h"

namespace tools {
namespace {

// The slots of the two operations the host names, in the Microsoft compiler's layout.
constexpr int kGetInfoSlot = 0;
constexpr int kSendDiSEqCSlot = 5;

// An object with virtual functions begins with a pointer to its table of functions. The instance
// is therefore read as a pointer to that table, and the slot picks the entry: slot 5 is the sixth,
// 40 bytes in where a pointer takes 8.
void* Slot(bdaext::IBdaExtInterface* instance, int slot) {
  return (*reinterpret_cast<void* const* const*>(instance))[slot];
}

bool CallGetInfo(InstanceCalls calls, bdaext::IBdaExtInterface* instance, bdaext::BdaExtInfo* info) {
  if (calls == InstanceCalls::Virtual) return instance->GetInfo(info);
  using Fn = bool (*)(void* self, bdaext::BdaExtInfo* info);
  // The instance goes in as a plain first argument. This relies on a convention that passes `this`
  // in that place, as 64-bit Windows does.
  return reinterpret_cast<Fn>(Slot(instance, kGetInfoSlot))(instance, info);
}

bool CallSendDiSEqC(InstanceCalls calls, bdaext::IBdaExtInterface* instance, bdaext::DiSEqCCommand* command) {
  if (calls == InstanceCalls::Virtual) return instance->SendDiSEqC(command);
  using Fn = bool (*)(void* self, bdaext::DiSEqCCommand* command);
  return reinterpret_cast<Fn>(Slot(instance, kSendDiSEqCSlot))(instance, command);
}

// Calling an empty std::function throws, and a default AroundCall holds two empty ones.
void Run(const std::function<void()>& step) {
  if (step) step();
}

// A tool's record beside its trace: the return's event into the trace, then the action to the record.
class TracedActions final : public HostActionSink {
 public:
  TracedActions(Trace& trace, HostActionTaken taken) : trace_(trace), taken_(std::move(taken)) {}
  void Returned(std::optional<double> calledMs, std::optional<Event> said, const HostAction& action) override {
    // The time is settled before the event is emitted, so the cost of tracing does not shift it. A
    // silent trace gives no event, but the action still goes to the record.
    const double ms = calledMs ? *calledMs : trace_.NowMs();
    if (said) trace_.Emit(std::move(*said));
    taken_(ms, action);
  }

 private:
  Trace& trace_;
  HostActionTaken taken_;
};

}  // namespace

HostCalls::HostCalls(const plugin_loader::PluginExports& plugin, Trace& trace, HostActionSink& actions,
                     InstanceCalls calls)
    : plugin_(plugin), trace_(trace), actions_(&actions), calls_(calls), tracing_(!trace.silent()) {}

// own_ is declared before actions_ and so is initialised first; with the two swapped in the class,
// actions_ would take its pointer from a member not yet built.
HostCalls::HostCalls(const plugin_loader::PluginExports& plugin, Trace& trace, HostActionTaken taken,
                     InstanceCalls calls)
    : plugin_(plugin),
      trace_(trace),
      own_(std::make_unique<TracedActions>(trace, std::move(taken))),
      actions_(own_.get()),
      calls_(calls),
      tracing_(!trace.silent()) {}

HostCalls::~HostCalls() = default;

bool HostCalls::OfflineInfo() {
  const double calledMs = trace_.NowMs();
  // Zeroed first, so bytes the plug-in leaves alone read as zeros in the trace and the record.
  bdaext::BdaExtInfo info{};
  const bool result = plugin_.offlineInfo(nullptr, &info);
  actions_->Returned(calledMs, Said([&] { return InfoEvent("BdaExt_GetOfflineInfo", result, info); }),
                     InfoAction(HostAction::Kind::OfflineInfo, result, info));
  return result;
}

bdaext::IBdaExtInterface* HostCalls::Create(bdaext::IBdaExtCallback* callback, IBaseFilter* filter,
                                            const AroundCall& around) {
  // Emitted ahead of the call, so the trace has been given it even when the plug-in never returns.
  Say(trace_, [&] { return HostEvent("BdaExt_CreateInstance2", callback != nullptr ? "" : "(no callback)"); });
  const double calledMs = trace_.NowMs();
  // The time was read before this step, so what `before` takes counts after calledMs. `after` runs
  // ahead of the return's event and record, and it runs for a null instance too.
  Run(around.before);
  bdaext::IBdaExtInterface* instance = plugin_.create(callback, nullptr, filter);
  Run(around.after);
  HostAction creation;
  creation.kind = HostAction::Kind::Create;
  creation.callback = callback != nullptr;
  creation.result = instance != nullptr;
  actions_->Returned(calledMs, Said([&] { return CreationEvent(instance != nullptr); }), creation);
  return instance;
}

bool HostCalls::GetInfo(bdaext::IBdaExtInterface* instance) {
  const double calledMs = trace_.NowMs();
  bdaext::BdaExtInfo info{};
  const bool result = CallGetInfo(calls_, instance, &info);
  actions_->Returned(calledMs, Said([&] { return InfoEvent("GetInfo", result, info); }),
                     InfoAction(HostAction::Kind::GetInfo, result, info));
  return result;
}

bool HostCalls::SendDiSEqC(bdaext::IBdaExtInterface* instance, const std::vector<std::uint8_t>& bytes,
                           std::int32_t length, std::int32_t count, std::int32_t pauseMs, const std::string& note) {
  bdaext::DiSEqCCommand command{};
  // Bytes beyond the message's capacity are dropped, while `length` goes in as given. With 14
  // bytes and length 14, 12 are copied and the plug-in still reads 14; with fewer bytes than the
  // capacity, the rest of the message stays zero.
  const std::size_t shown = std::min(bytes.size(), bdaext::kDiSEqCCommandMessageCapacity);
  std::copy_n(bytes.begin(), shown, command.message);
  command.length = length;
  command.count = count;
  command.pauseMs = pauseMs;
  const double calledMs = trace_.NowMs();
  Say(trace_, [&] { return DiSEqCCallEvent(command, shown, note); });
  // The plug-in gets a pointer to `command` and may write into it. The copy keeps what was sent,
  // so the action can hold the record from before the call and from after it.
  const bdaext::DiSEqCCommand sent = command;
  const bool result = CallSendDiSEqC(calls_, instance, &command);
  actions_->Returned(
      calledMs, Said([&] { return DiSEqCResultEvent(result, command, shown); }),
      DiSEqCAction(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + shown), sent, result, command));
  return result;
}

// The same order as Create: event, time, `before`, the export, `after`, record. The instance is
// only passed on to the export and not touched afterwards.
void HostCalls::Destroy(bdaext::IBdaExtInterface* instance, const AroundCall& around) {
  Say(trace_, [] { return HostEvent("BdaExt_DestroyInstance", ""); });
  const double calledMs = trace_.NowMs();
  Run(around.before);
  plugin_.destroy(instance);
  Run(around.after);
  HostAction destroyed;
  destroyed.kind = HostAction::Kind::Destroy;
  actions_->Returned(calledMs, Said([] { return DestructionEvent(); }), destroyed);
}

// The command's event, its action and its time (now) go on record in one.
void HostCalls::Command(const char* name) {
  // A command has no call to time, so the empty time leaves the sink to use its own moment.
  actions_->Returned(std::nullopt, Said([&] { return CommandEvent(name); }), CommandAction(name));
}

}  // namespace tools
