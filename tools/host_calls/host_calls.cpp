// Each call as the host makes it: the call's event, the call, its return's event, then the record.
#include "tools/host_calls/host_calls.h"

#include <algorithm>

#include "tools/host_calls/host_events.h"

namespace tools {
namespace {

// The slots of the two operations the host names, in the Microsoft compiler's layout.
constexpr int kGetInfoSlot = 0;
constexpr int kSendDiSEqCSlot = 5;

void* Slot(bdaext::IBdaExtInterface* instance, int slot) {
  return (*reinterpret_cast<void* const* const*>(instance))[slot];
}

bool CallGetInfo(InstanceCalls calls, bdaext::IBdaExtInterface* instance, bdaext::BdaExtInfo* info) {
  if (calls == InstanceCalls::Virtual) return instance->GetInfo(info);
  using Fn = bool (*)(void* self, bdaext::BdaExtInfo* info);
  return reinterpret_cast<Fn>(Slot(instance, kGetInfoSlot))(instance, info);
}

bool CallSendDiSEqC(InstanceCalls calls, bdaext::IBdaExtInterface* instance, bdaext::DiSEqCCommand* command) {
  if (calls == InstanceCalls::Virtual) return instance->SendDiSEqC(command);
  using Fn = bool (*)(void* self, bdaext::DiSEqCCommand* command);
  return reinterpret_cast<Fn>(Slot(instance, kSendDiSEqCSlot))(instance, command);
}

void Run(const std::function<void()>& step) {
  if (step) step();
}

}  // namespace

HostCalls::HostCalls(const plugin_loader::PluginExports& plugin, Trace& trace, HostActionSink recordAction,
                     InstanceCalls calls)
    : plugin_(plugin), trace_(trace), recordAction_(std::move(recordAction)), calls_(calls) {}

bool HostCalls::OfflineInfo() {
  const double calledMs = trace_.NowMs();
  bdaext::BdaExtInfo info{};
  const bool result = plugin_.offlineInfo(nullptr, &info);
  Say(trace_, [&] { return InfoEvent("BdaExt_GetOfflineInfo", result, info); });
  recordAction_(calledMs, InfoAction(HostAction::Kind::OfflineInfo, result, info));
  return result;
}

bdaext::IBdaExtInterface* HostCalls::Create(bdaext::IBdaExtCallback* callback, IBaseFilter* filter,
                                            const AroundCall& around) {
  Say(trace_, [&] { return HostEvent("BdaExt_CreateInstance2", callback != nullptr ? "" : "(no callback)"); });
  const double calledMs = trace_.NowMs();
  Run(around.before);
  bdaext::IBdaExtInterface* instance = plugin_.create(callback, nullptr, filter);
  Run(around.after);
  Say(trace_, [&] { return CreationEvent(instance != nullptr); });
  HostAction creation;
  creation.kind = HostAction::Kind::Create;
  creation.callback = callback != nullptr;
  creation.result = instance != nullptr;
  recordAction_(calledMs, creation);
  return instance;
}

bool HostCalls::GetInfo(bdaext::IBdaExtInterface* instance) {
  const double calledMs = trace_.NowMs();
  bdaext::BdaExtInfo info{};
  const bool result = CallGetInfo(calls_, instance, &info);
  Say(trace_, [&] { return InfoEvent("GetInfo", result, info); });
  recordAction_(calledMs, InfoAction(HostAction::Kind::GetInfo, result, info));
  return result;
}

bool HostCalls::SendDiSEqC(bdaext::IBdaExtInterface* instance, const std::vector<std::uint8_t>& bytes,
                           std::int32_t length, std::int32_t count, std::int32_t pauseMs, const std::string& note) {
  bdaext::DiSEqCCommand command{};
  const std::size_t shown = std::min(bytes.size(), bdaext::kDiSEqCCommandMessageCapacity);
  std::copy_n(bytes.begin(), shown, command.message);
  command.length = length;
  command.count = count;
  command.pauseMs = pauseMs;
  const double calledMs = trace_.NowMs();
  Say(trace_, [&] { return DiSEqCCallEvent(command, shown, note); });
  const bdaext::DiSEqCCommand sent = command;
  const bool result = CallSendDiSEqC(calls_, instance, &command);
  Say(trace_, [&] { return DiSEqCResultEvent(result, command, shown); });
  recordAction_(calledMs,
                DiSEqCAction(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + shown), sent, result, command));
  return result;
}

void HostCalls::Destroy(bdaext::IBdaExtInterface* instance, const AroundCall& around) {
  Say(trace_, [] { return HostEvent("BdaExt_DestroyInstance", ""); });
  const double calledMs = trace_.NowMs();
  Run(around.before);
  plugin_.destroy(instance);
  Run(around.after);
  Say(trace_, [] { return DestructionEvent(); });
  HostAction destroyed;
  destroyed.kind = HostAction::Kind::Destroy;
  recordAction_(calledMs, destroyed);
}

void HostCalls::Command(const char* name) {
  const double calledMs = trace_.NowMs();
  Say(trace_, [&] { return CommandEvent(name); });
  recordAction_(calledMs, CommandAction(name));
}

}  // namespace tools
