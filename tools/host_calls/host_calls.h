// The host's calls into the plug-in, made once for both tools: its three exports and the instance's
// operations. Each call is timed from when the host made it, traced as a call and its return with
// their fields (tools/host_calls/host_events.h), and put on record as the host's action; the callback's
// OnCommand likewise, as the host receives it.
#pragma once

#include <platform/platform.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/host_interface.h"
#include "tools/plugin_loader/plugin_exports.h"
#include "tools/recording/recording.h"
#include "tools/recording/run_log.h"
#include "tools/trace/trace.h"

namespace tools {

// Where a tool's own record takes the host's actions (the trace takes their events beside it): when
// each call began, and what it did.
using HostActionTaken = std::function<void(double calledMs, const HostAction& action)>;

// How the instance's operations are reached: through this build's own vtable, or by their slots as
// the host application (built by the Microsoft compiler) reaches them, for a DLL built elsewhere.
enum class InstanceCalls { Virtual, BySlot };

// What the caller does around a call: just before the plug-in is called, and as soon as it has
// returned, before its return is traced or recorded.
struct AroundCall {
  std::function<void()> before;
  std::function<void()> after;
};

// Emits the event `make` builds, built only for a trace that writes it: the runs of --schedules and of
// the simulation fuzzer go nowhere, and building their events' text and JSON was much of their cost.
template <class Make>
void Say(Trace& trace, Make make) {
  if (!trace.silent()) trace.Emit(make());
}

class HostCalls {
 public:
  // Each call's events before it into `trace`, and as it returns, its return's event with its action
  // into `record` in one (the run's log, which traces it too).
  HostCalls(const plugin_loader::PluginExports& plugin, Trace& trace, HostActionSink& record, InstanceCalls calls);
  // The events into `trace`, the actions to `taken`.
  HostCalls(const plugin_loader::PluginExports& plugin, Trace& trace, HostActionTaken taken, InstanceCalls calls);
  ~HostCalls();

  // BdaExt_GetOfflineInfo, traced with the record as it filled it.
  bool OfflineInfo();
  // BdaExt_CreateInstance2 over the tuner's filter, with the host's callback or none: the instance,
  // or null when the plug-in refused the tuner.
  bdaext::IBdaExtInterface* Create(bdaext::IBdaExtCallback* callback, IBaseFilter* filter,
                                   const AroundCall& around = {});
  // GetInfo on the instance, traced with the record as it filled it.
  bool GetInfo(bdaext::IBdaExtInterface* instance);
  // SendDiSEqC with the message `bytes` (the record holds the first 12), the record's length field,
  // the count and the pause; `note` is the composer's remark on the command, if any.
  bool SendDiSEqC(bdaext::IBdaExtInterface* instance, const std::vector<std::uint8_t>& bytes, std::int32_t length,
                  std::int32_t count, std::int32_t pauseMs, const std::string& note = {});
  // BdaExt_DestroyInstance through the export.
  void Destroy(bdaext::IBdaExtInterface* instance, const AroundCall& around = {});
  // OnCommand as the host's callback received it, on the plug-in's thread.
  void Command(const char* name);

 private:
  // The event `make` builds, only for a trace that writes it.
  template <class Make>
  std::optional<Event> Said(Make make) const {
    return tracing_ ? std::optional<Event>(make()) : std::nullopt;
  }

  const plugin_loader::PluginExports& plugin_;
  Trace& trace_;
  std::unique_ptr<HostActionSink> own_;  // the trace and the tool's record together, when given apart
  HostActionSink* actions_;
  InstanceCalls calls_;
  bool tracing_;
};

}  // namespace tools
