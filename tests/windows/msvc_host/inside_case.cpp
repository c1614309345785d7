// The host's `delete p` from inside its own OnCommand, on the plug-in's worker thread, on each road:
// the call returns at once, the worker ends without another poll or command, the receiver is
// switched off, every reference comes back and the heap is where it was before the instance. Prints
// how long the call took and when the worker ended.
#include "host_cases.h"
#include "host_plugin.h"

namespace host {
namespace {

constexpr int kLiveKey = 0x05;
constexpr int kKeys = 4;  // one press a poll: a worker that went on would deliver the others
constexpr win32::DWORD kBoundMs = 5000;

struct Inside {
  IBdaExtInterface* p = nullptr;
  HostFakesTuner* fakes = nullptr;
  win32::HANDLE worker = nullptr;
  i64 called = 0;
  i64 back = 0;
  int pollsThen = 0;
  int returned = 0;
};

void DeleteFromInside(void* context, long /*index*/) {
  auto* inside = static_cast<Inside*>(context);
  // Published by the host's thread with a release store, as a host must share what its threads use.
  IBdaExtInterface* p = __atomic_exchange_n(&inside->p, nullptr, __ATOMIC_ACQ_REL);
  if (p == nullptr) return;  // deleted already: a command after that is checked for below
  inside->worker = OpenThread(win32::kSynchronize, 0, GetCurrentThreadId());
  inside->called = Ticks();
  WithinBound([p] { delete p; });
  inside->back = Ticks();
  inside->pollsThen = g_fakes.remotePolls(inside->fakes);
  __atomic_store_n(&inside->returned, 1, __ATOMIC_SEQ_CST);
}

// One instance deleted from inside its callback; false when it never got that far.
bool RunOnce(const Tuner& tuner, Inside& inside) {
  g_fakes.scriptKeys(tuner.fakes(), kLiveKey, kKeys);
  inside = Inside{};
  inside.fakes = tuner.fakes();
  g_callback.SetReaction(&DeleteFromInside, &inside);
  // The worker's first poll is 100 ms away: the pointer is in place long before OnCommand can come.
  IBdaExtInterface* p = tuner.Create();
  if (!Check(p != nullptr, "the plug-in makes an instance")) return false;
  __atomic_store_n(&inside.p, p, __ATOMIC_RELEASE);
  for (win32::DWORD waited = 0; __atomic_load_n(&inside.returned, __ATOMIC_SEQ_CST) == 0; ++waited) {
    if (waited > kBoundMs) Abort("no command reached the host's callback, or delete p never returned inside it");
    Sleep(1);
  }
  const bool ended = inside.worker != nullptr && WaitForSingleObject(inside.worker, kBoundMs) == win32::kWaitObject0;
  if (inside.worker != nullptr) CloseHandle(inside.worker);
  g_callback.SetReaction(nullptr, nullptr);
  return Check(ended, "the worker thread ended after OnCommand returned");
}

}  // namespace

void CaseInside() {
  for (const Road& road : kRoads) {
    Heading("delete p from inside OnCommand", road);
    Tuner tuner(road);
    // A first round settles whatever the process sets up once (the loader, the worker's stack).
    Inside inside;
    if (!RunOnce(tuner, inside)) continue;
    g_fakes.clearRequests(tuner.fakes());

    const int threadsBefore = ThreadsOfThisProcess();
    const HeapFigures before = WalkHeaps();
    const long commandsBefore = g_callback.commands();
    if (!RunOnce(tuner, inside)) continue;
    const i64 ended = Ticks();
    Print("   delete p returned after ");
    PrintMilliseconds(inside.back - inside.called);
    Print("; the worker ended ");
    PrintMilliseconds(ended - inside.called);
    Print(" after the call\n");

    Sleep(300);  // three poll periods
    Check(g_callback.commands() - commandsBefore == 1, "the host received one command, none after delete p");
    Check(g_fakes.remotePolls(tuner.fakes()) == inside.pollsThen, "the worker did not poll again");
    if (road.number != kHostFakesFilter) {
      u8 switches[4] = {};
      const int count = g_fakes.receiverSwitches(tuner.fakes(), switches, 4);
      Check(count == 2 && switches[0] == 1 && switches[1] == 2,
            "the receiver was switched on, then off by delete p, and not again");
    }
    Check(ThreadsOfThisProcess() == threadsBefore, "no thread is left behind");
    Check(tuner.RefsAtStart(), "every reference is back");
    g_fakes.clearRequests(tuner.fakes());
    const HeapFigures after = WalkHeaps();
    Print("   heap busy bytes: before ");
    PrintNumber(before.bytes);
    Print(", after, with the fakes' records cleared ");
    PrintNumber(after.bytes);
    Print("\n");
    Check(after.bytes <= before.bytes, "the instance's memory was freed: the heap is back where it started");
  }
}

}  // namespace host
