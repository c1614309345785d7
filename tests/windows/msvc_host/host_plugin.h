// The plug-in and the fake tuners as the Microsoft-ABI host program loads them by name, its callback
// object, and a tuner of one road checked on the way out.
#pragma once

#include "host_fakes.h"
#include "host_interface.h"
#include "host_support.h"

namespace host {

struct Plugin {
  win32::HMODULE module = nullptr;
  CreateInstanceFn create = nullptr;
  DestroyInstanceFn destroy = nullptr;
  GetOfflineInfoFn offlineInfo = nullptr;
};

struct Fakes {
  decltype(&HostFakes_CreateTuner) createTuner;
  decltype(&HostFakes_DestroyTuner) destroyTuner;
  decltype(&HostFakes_Filter) filter;
  decltype(&HostFakes_RefsAtStart) refsAtStart;
  decltype(&HostFakes_DiSEqCCount) diseqcCount;
  decltype(&HostFakes_DiSEqCRequest) diseqcRequest;
  decltype(&HostFakes_ExpectedDiSEqC) expectedDiSEqC;
  decltype(&HostFakes_ReceiverSwitches) receiverSwitches;
  decltype(&HostFakes_ClearRequests) clearRequests;
  decltype(&HostFakes_ScriptKeys) scriptKeys;
  decltype(&HostFakes_RemotePolls) remotePolls;
};

extern Plugin g_plugin;
extern Fakes g_fakes;

// Loads bdaext_host_fakes.dll and BdaExtOrlisk.dll from the program's folder; aborts if either or an
// export is missing.
void Load();
const char* Ordinal(int ordinal);

// The host's callback object; the worker calls it from its own thread. A case may set a reaction,
// run inside OnCommand with the command's place among all the program's commands.
class Callback final : public IBdaExtCallback {
 public:
  using Reaction = void (*)(void* context, long index);
  void OnCommand(const char* name) override;
  void SetReaction(Reaction reaction, void* context);
  long commands() const { return __atomic_load_n(&commands_, __ATOMIC_SEQ_CST); }

 private:
  long commands_ = 0;
  Reaction reaction_ = nullptr;
  void* context_ = nullptr;
};
extern Callback g_callback;

struct Road {
  int number;
  const char* name;
};
inline constexpr Road kRoads[] = {{kHostFakesPinA, "pin-a"}, {kHostFakesPinB, "pin-b"}, {kHostFakesFilter, "filter"}};

// A tuner of the fakes for one case.
class Tuner {
 public:
  explicit Tuner(const Road& road);
  Tuner(const Tuner&) = delete;
  Tuner& operator=(const Tuner&) = delete;
  ~Tuner();

  IBdaExtInterface* Create() const { return g_plugin.create(&g_callback, nullptr, g_fakes.filter(tuner_)); }
  bool RefsAtStart() const { return g_fakes.refsAtStart(tuner_) == 1; }
  HostFakesTuner* fakes() const { return tuner_; }
  const Road& road() const { return road_; }

 private:
  Road road_;
  HostFakesTuner* tuner_;
};

void Heading(const char* what, const Road& road);

// The host's own way of ending an instance, under the watchdog.
void Delete(IBdaExtInterface* p, win32::DWORD boundMs = kDestructionBoundMs);

// This plug-in's record, as the host documents it.
inline constexpr u8 kPluginRecord[33] = {33,   0,    0,    0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0xFF,
                                         0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

}  // namespace host
