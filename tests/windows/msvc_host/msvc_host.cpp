// A host built as the host application is: with the Microsoft C++ ABI (clang for the
// x86_64-pc-windows-msvc target, freestanding, linked by lld-link). It loads the shipping
// BdaExtOrlisk.dll by name beside the fake tuners of the Wine suites and checks the binary contract
// through its own declaration of the interface, above all that `delete p` (slot 17 with flag 1, the
// Microsoft scalar deleting destructor) tears an instance down and frees it, also from inside its
// callback.
//   msvc_host.exe info | trivial | diseqc | delete | inside | cycles ROAD [COUNT]
//   (ROAD: pin-a, pin-b, filter)
// Prints what it checked; the exit code is the number of failed checks (capped at 100).
#include "host_cases.h"
#include "host_plugin.h"

namespace host {
namespace {

// Each export found by ordinal must have the address already held in g_plugin. The offline record,
// once checked against kPluginRecord, is then the reference for what an instance on each road
// reports.
void CaseInfo() {
  Check(GetProcAddress(g_plugin.module, Ordinal(1)) == reinterpret_cast<void*>(g_plugin.create),
        "ordinal 1 is BdaExt_CreateInstance2");
  Check(GetProcAddress(g_plugin.module, Ordinal(2)) == reinterpret_cast<void*>(g_plugin.destroy),
        "ordinal 2 is BdaExt_DestroyInstance");
  Check(GetProcAddress(g_plugin.module, Ordinal(3)) == reinterpret_cast<void*>(g_plugin.offlineInfo),
        "ordinal 3 is BdaExt_GetOfflineInfo");

  // The buffer is seven bytes longer than the 33-byte record and filled with 0xAA, so a write past
  // the record shows as a changed byte at index 33 to 39.
  u8 offline[40];
  memset(offline, 0xAA, sizeof(offline));
  Check(g_plugin.offlineInfo(nullptr, reinterpret_cast<BdaExtInfo*>(offline)), "BdaExt_GetOfflineInfo answers true");
  Check(SameBytes(offline, kPluginRecord, 33), "the offline record holds the plug-in's 33 bytes");
  bool after = true;
  for (int i = 33; i < 40; ++i) after = after && offline[i] == 0xAA;
  Check(after, "nothing is written after the 33 bytes");

  for (const Road& road : kRoads) {
    Heading("GetInfo and the record", road);
    Tuner tuner(road);
    IBdaExtInterface* p = tuner.Create();
    if (!Check(p != nullptr, "the plug-in makes an instance for the vendor's tuner")) continue;
    u8 info[34];
    memset(info, 0xAA, sizeof(info));
    Check(p->GetInfo(reinterpret_cast<BdaExtInfo*>(info)), "GetInfo answers true");
    Check(SameBytes(info, offline, 33), "GetInfo writes the offline record, byte for byte");
    Check(info[33] == 0xAA, "GetInfo writes nothing after the 33 bytes");
    // The vtable pointer takes bytes 0 to 7 on x64, so the first member lands at 8. Checking the
    // host's own declaration first means that a mismatch below points at the plug-in's layout.
    Check(reinterpret_cast<const u8*>(&p->m_info) - reinterpret_cast<const u8*>(p) == 8,
          "the host's declaration puts the record at offset 8");
    Check(SameBytes(&p->m_info, offline, 33), "the record at offset 8 is the offline record, byte for byte");
    Delete(p);
    Check(tuner.RefsAtStart(), "after delete p every reference is back");
  }
}

// Four of these operations return nothing and can only be judged by what they leave behind: an
// unchanged record and no transmission at the fake driver. The record has to be compared before
// Delete, while p is still valid.
void CaseTrivial() {
  for (const Road& road : kRoads) {
    Heading("the fifteen other operations", road);
    Tuner tuner(road);
    IBdaExtInterface* p = tuner.Create();
    if (!Check(p != nullptr, "the plug-in makes an instance")) continue;
    p->Operation2();
    p->Operation3();
    p->Operation4();
    p->Operation13();
    // All eleven calls are made while the array is filled, in the order written. A chain of &&
    // would stop at the first false answer and leave the rest uncalled.
    const bool answers[] = {p->Operation5(),  p->Operation7(),  p->Operation8(),  p->Operation9(),
                            p->Operation10(), p->Operation11(), p->Operation12(), p->Operation14(),
                            p->Operation15(), p->Operation16(), p->Operation17()};
    bool allFalse = true;
    for (bool answer : answers) allFalse = allFalse && !answer;
    Check(allFalse, "operations 5, 7 to 12 and 14 to 17 answer false");
    Check(SameBytes(&p->m_info, kPluginRecord, 33), "the record is unchanged");
    Check(g_fakes.diseqcCount(tuner.fakes()) == 0, "nothing was transmitted");
    Delete(p);
    Check(tuner.RefsAtStart(), "after delete p every reference is back");
  }
}

// A single SendDiSEqC call with count 2 is expected to reach the driver as two transmissions, and
// to leave the changed framing byte in the caller's own record.
void CaseDiSEqC() {
  const u8 message[4] = {0xE0, 0x10, 0x38, 0xF0};
  for (const Road& road : kRoads) {
    Heading("SendDiSEqC E0 10 38 F0, twice", road);
    Tuner tuner(road);
    IBdaExtInterface* p = tuner.Create();
    if (!Check(p != nullptr, "the plug-in makes an instance")) continue;
    DiSEqCCommand command;
    // The filler covers whatever is not set below, so bytes taken from beyond the four-byte
    // message would show up as A5 in the request.
    memset(&command, 0xA5, sizeof(command));
    memcpy(command.message, message, sizeof(message));
    command.length = 4;
    command.count = 2;
    command.pauseMs = 0;
    Check(p->SendDiSEqC(&command), "SendDiSEqC answers true");
    Check(command.message[0] == 0xE1, "the record's framing byte is now E1");

    Check(g_fakes.diseqcCount(tuner.fakes()) == 2, "the driver received two transmissions");
    for (int i = 0; i < 2; ++i) {
      // The expected message is rebuilt from the constant because command.message already holds E1
      // by now: i = 0 expects E0 10 38 F0, i = 1 expects E1 10 38 F0.
      u8 repeated[4];
      memcpy(repeated, message, sizeof(message));
      if (i > 0) repeated[0] = 0xE1;
      u8 expected[300];
      u8 received[300];
      const int expectedLength = g_fakes.expectedDiSEqC(road.number, repeated, 4, i == 1, expected, sizeof(expected));
      const int receivedLength = g_fakes.diseqcRequest(tuner.fakes(), i, received, sizeof(received));
      // Lengths are compared first, so SameBytes runs only over a length both sides agree on, and
      // zero on both sides does not count as a match.
      Check(receivedLength == expectedLength && expectedLength > 0 && SameBytes(received, expected, expectedLength),
            i == 0 ? "the first carries E0 10 38 F0, byte for byte" : "the second carries E1 10 38 F0, byte for byte");
    }
    Delete(p);
    Check(tuner.RefsAtStart(), "after delete p every reference is back");
  }
}

// How an instance is ended in the delete case.
enum class Ending { DeleteP, DestroyExport, SlotSeventeen };

// Whichever way is chosen, p is dangling afterwards and may be compared but not dereferenced.
void EndInstanceNow(IBdaExtInterface* p, Ending ending) {
  switch (ending) {
    case Ending::DeleteP:
      delete p;
      break;
    case Ending::DestroyExport:
      g_plugin.destroy(p);
      break;
    case Ending::SlotSeventeen: {
      // The table as the Microsoft ABI lays it out: slot 17 takes the object and the flags.
      using DeletingFn = void* (*)(IBdaExtInterface * self, unsigned int flags);
      // The object's first eight bytes point to its table of functions, so one dereference gives
      // the table and index 17 the destructor entry.
      DeletingFn deleting = (*reinterpret_cast<DeletingFn* const*>(p))[17];
      // Flag 1 asks the destructor to free the memory as well. The result is only compared with p
      // as an address, since the object is gone by then.
      Check(deleting(p, 1) == p, "slot 17 returns the object pointer");
      break;
    }
  }
}

void EndInstance(IBdaExtInterface* p, Ending ending) {
  WithinBound([p, ending] { EndInstanceNow(p, ending); });
}

// Each pair of road and ending gets its own tuner and two instances: the first absorbs one-time
// allocations, the second is measured against the thread and heap figures taken between them.
void CaseDelete() {
  struct Way {
    Ending ending;
    const char* name;
  };
  const Way ways[] = {{Ending::DeleteP, "delete p"},
                      {Ending::DestroyExport, "BdaExt_DestroyInstance"},
                      {Ending::SlotSeventeen, "slot 17 with flag 1"}};
  for (const Road& road : kRoads) {
    for (const Way& way : ways) {
      Heading(way.name, road);
      Tuner tuner(road);
      // A first instance settles whatever the process sets up once (the loader, the worker's stack).
      EndInstance(tuner.Create(), way.ending);
      // Without this the first instance's on and off would be counted with the second's, and its
      // recorded requests would be part of the heap baseline.
      g_fakes.clearRequests(tuner.fakes());

      const int threadsBefore = ThreadsOfThisProcess();
      const HeapFigures before = WalkHeaps();
      IBdaExtInterface* p = tuner.Create();
      if (!Check(p != nullptr, "the plug-in makes an instance")) continue;
      Check(ThreadsOfThisProcess() == threadsBefore + 1, "the instance runs its worker thread");
      EndInstance(p, way.ending);
      // This walk still includes the requests the fakes recorded for the instance, so it is only
      // printed. The verdict rests on the walk made after they are cleared, and the switches must
      // be read before that clearing.
      const HeapFigures after = WalkHeaps();
      if (road.number != kHostFakesFilter) {
        u8 switches[4] = {};
        const int count = g_fakes.receiverSwitches(tuner.fakes(), switches, 4);
        Check(count == 2 && switches[0] == 1 && switches[1] == 2,
              "the worker switched the receiver on, then off: the stop request reached the driver");
      }
      Check(ThreadsOfThisProcess() == threadsBefore, "the worker thread has ended");
      Check(tuner.RefsAtStart(), "every reference is back");
      g_fakes.clearRequests(tuner.fakes());
      const HeapFigures cleared = WalkHeaps();
      Print("   heap busy bytes: before ");
      PrintNumber(before.bytes);
      Print(", after ");
      PrintNumber(after.bytes);
      Print(", with the fakes' records cleared ");
      PrintNumber(cleared.bytes);
      Print("\n");
      // A smaller figure passes too, because the heap may release something that was busy at the
      // baseline; only growth fails.
      Check(cleared.bytes <= before.bytes, "the instance's memory was freed: the heap is back where it started");
    }
  }
}

void CaseCycles(const char* roadName, i64 cycles) {
  // Far less than the 104 bytes of one instance for each cycle: a leak of every instance cannot hide.
  constexpr i64 kBoundBytes = 16 * 1024;
  // Tells a name that matches no road from a completed run, so a mistyped ROAD aborts instead of
  // passing with nothing checked.
  bool known = false;
  for (const Road& road : kRoads) {
    if (!Equal(roadName, road.name)) continue;
    known = true;
    Heading("create and delete p, cycles", road);
    Tuner tuner(road);
    // A hundred unmeasured rounds let allocations that are kept for reuse reach their steady size
    // before the baseline is taken.
    for (int i = 0; i < 100; ++i) {
      Delete(tuner.Create(), kCycleDestructionBoundMs);
      g_fakes.clearRequests(tuner.fakes());
    }
    const int threadsBefore = ThreadsOfThisProcess();
    const HeapFigures before = WalkHeaps();
    const win32::DWORD start = GetTickCount();
    bool created = true;
    for (i64 i = 0; i < cycles && created; ++i) {
      IBdaExtInterface* p = tuner.Create();
      created = p != nullptr;
      Delete(p, kCycleDestructionBoundMs);
      // Clearing in every cycle keeps the fakes' own records from piling up and being taken for a
      // leak in the plug-in.
      g_fakes.clearRequests(tuner.fakes());
    }
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 gives
    // 32 ms.
    const win32::DWORD took = GetTickCount() - start;
    const HeapFigures after = WalkHeaps();
    Check(created, "every cycle made an instance");
    Print("   ");
    PrintNumber(cycles);
    Print(" cycles in ");
    PrintNumber(took);
    Print(" ms; heap busy bytes ");
    PrintNumber(before.bytes);
    Print(" -> ");
    PrintNumber(after.bytes);
    Print(" (");
    PrintNumber(after.bytes - before.bytes);
    Print(" bytes, ");
    PrintNumber(after.blocks - before.blocks);
    Print(" blocks); threads ");
    PrintNumber(threadsBefore);
    Print(" -> ");
    PrintNumber(ThreadsOfThisProcess());
    Print("\n");
    // At 104 bytes an instance, 10000 leaked cycles come to 1040000 bytes against a bound of
    // 16384. It takes 158 cycles, 16432 bytes, for such a leak to cross the bound, so COUNT should
    // not go below that.
    Check(after.bytes - before.bytes <= kBoundBytes, "the process heap is where it started, within 16 KiB");
    Check(ThreadsOfThisProcess() == threadsBefore, "no thread is left behind");
    Check(tuner.RefsAtStart(), "every reference is back");
  }
  if (!known) Abort("cycles: no such road");
}

// The words of the command line after the program's own name.

}  // namespace
}  // namespace host

using namespace host;

// The raw command line is split here by hand: each NextWord call hands back the position where the
// next one starts. The first word is the program itself, so "cycles pin-a 500" fills which, road
// and count.
extern "C" void HostMain() {
  char program[260];
  char which[32];
  char road[32];
  char count[32];
  const char* rest = NextWord(GetCommandLineA(), program, sizeof(program));
  rest = NextWord(rest, which, sizeof(which));
  rest = NextWord(rest, road, sizeof(road));
  NextWord(rest, count, sizeof(count));

  // Loading comes before any case, since the cases call through g_plugin.
  Load();
  StartWatchdog();
  if (Equal(which, "info")) {
    CaseInfo();
  } else if (Equal(which, "trivial")) {
    CaseTrivial();
  } else if (Equal(which, "diseqc")) {
    CaseDiSEqC();
  } else if (Equal(which, "delete")) {
    CaseDelete();
  } else if (Equal(which, "inside")) {
    CaseInside();
  } else if (Equal(which, "cycles")) {
    // Only this case uses the road and count words; the others run over all of kRoads. 10000 is
    // passed as the fallback for COUNT.
    CaseCycles(road, ArgumentNumber(count, 10000));
  } else {
    Abort("usage: msvc_host.exe info | trivial | diseqc | delete | inside | cycles ROAD [COUNT]");
  }
  Print(Failures() == 0 ? "all checks passed\n" : "some checks FAILED\n");
  // ExitProcess ends the process even if other threads are still running.
  ExitProcess(static_cast<unsigned int>(Failures() > 100 ? 100 : Failures()));
}
