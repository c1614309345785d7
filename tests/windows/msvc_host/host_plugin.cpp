// Loading the plug-in and the fakes, the callback and the tuners of the host program's cases.
#include "host_plugin.h"

namespace host {
namespace {

// Fills the two tables of function pointers, g_fakes and g_plugin, through which the host's cases
// reach both DLLs. Load must run before a Tuner is made, since its constructor calls through
// g_fakes. A missing DLL or export ends the program there, so later calls need no null checks.
template <class Fn>
Fn Resolve(win32::HMODULE module, const char* name) {
  void* address = GetProcAddress(module, name);
  if (address == nullptr) {
    Print(name);
    Abort(" is missing");
  }
  return reinterpret_cast<Fn>(address);
}

}  // namespace

Plugin g_plugin;
Fakes g_fakes;
Callback g_callback;

// GetProcAddress takes a pointer value that fits in 16 bits as an ordinal. The result is no
// readable text, so keep it away from Resolve, which prints the name when a lookup fails.
const char* Ordinal(int ordinal) { return reinterpret_cast<const char*>(static_cast<decltype(sizeof(0))>(ordinal)); }

void Load() {
  win32::HMODULE fakes = LoadLibraryA("bdaext_host_fakes.dll");
  if (fakes == nullptr) Abort("LoadLibrary(bdaext_host_fakes.dll) failed");
  g_fakes.createTuner = Resolve<decltype(g_fakes.createTuner)>(fakes, "HostFakes_CreateTuner");
  g_fakes.destroyTuner = Resolve<decltype(g_fakes.destroyTuner)>(fakes, "HostFakes_DestroyTuner");
  g_fakes.filter = Resolve<decltype(g_fakes.filter)>(fakes, "HostFakes_Filter");
  g_fakes.refsAtStart = Resolve<decltype(g_fakes.refsAtStart)>(fakes, "HostFakes_RefsAtStart");
  g_fakes.diseqcCount = Resolve<decltype(g_fakes.diseqcCount)>(fakes, "HostFakes_DiSEqCCount");
  g_fakes.diseqcRequest = Resolve<decltype(g_fakes.diseqcRequest)>(fakes, "HostFakes_DiSEqCRequest");
  g_fakes.expectedDiSEqC = Resolve<decltype(g_fakes.expectedDiSEqC)>(fakes, "HostFakes_ExpectedDiSEqC");
  g_fakes.receiverSwitches = Resolve<decltype(g_fakes.receiverSwitches)>(fakes, "HostFakes_ReceiverSwitches");
  g_fakes.clearRequests = Resolve<decltype(g_fakes.clearRequests)>(fakes, "HostFakes_ClearRequests");
  g_fakes.scriptKeys = Resolve<decltype(g_fakes.scriptKeys)>(fakes, "HostFakes_ScriptKeys");
  g_fakes.remotePolls = Resolve<decltype(g_fakes.remotePolls)>(fakes, "HostFakes_RemotePolls");

  g_plugin.module = LoadLibraryA("BdaExtOrlisk.dll");
  if (g_plugin.module == nullptr) Abort("LoadLibrary(BdaExtOrlisk.dll) failed");
  g_plugin.create = Resolve<CreateInstanceFn>(g_plugin.module, "BdaExt_CreateInstance2");
  g_plugin.destroy = Resolve<DestroyInstanceFn>(g_plugin.module, "BdaExt_DestroyInstance");
  g_plugin.offlineInfo = Resolve<GetOfflineInfoFn>(g_plugin.module, "BdaExt_GetOfflineInfo");
}

void Callback::OnCommand(const char* /*name*/) {
  // Yields the count before the addition, so the first command has index 0.
  const long index = __atomic_fetch_add(&commands_, 1, __ATOMIC_SEQ_CST);
  if (reaction_ != nullptr) reaction_(context_, index);
}

// Two plain writes, unlike the atomic counter: set the reaction while no worker can be inside
// OnCommand.
void Callback::SetReaction(Reaction reaction, void* context) {
  reaction_ = reaction;
  context_ = context;
}

Tuner::Tuner(const Road& road) : road_(road), tuner_(g_fakes.createTuner(road.number)) {
  if (tuner_ == nullptr) Abort("no fake tuner");
}

// The filter that Create handed out goes too, so end the instance first.
Tuner::~Tuner() { g_fakes.destroyTuner(tuner_); }

void Heading(const char* what, const Road& road) {
  Print("-- ");
  Print(what);
  Print(" on the ");
  Print(road.name);
  Print(" road\n");
}

void Delete(IBdaExtInterface* p, win32::DWORD boundMs) {
  // The virtual destructor runs in the plug-in, and the watchdog's bound covers just that call.
  WithinBound([p] { delete p; }, boundMs);
}

}  // namespace host
