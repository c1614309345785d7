// A host built as the host application is: with the Microsoft C++ ABI (clang for the
// x86_64-pc-windows-msvc target, freestanding, linked by lld-link). It loads the shipping
// BdaExtOrlisk.dll by name beside the fake tuners of the Wine suites and checks the binary contract
// through its own declaration of the interface, above all that `delete p` (slot 17 with flag 1, the
// Microsoft scalar deleting destructor) tears an instance down and frees it.
//   msvc_host.exe info | trivial | diseqc | delete | cycles ROAD [COUNT]   (ROAD: pin-a, pin-b, filter)
// Prints what it checked; the exit code is the number of failed checks (capped at 100).
#include "host_fakes.h"
#include "host_interface.h"
#include "win32_subset.h"

// Freestanding: the compiler may still call these for copies and zeroing of records.
extern "C" void* memset(void* destination, int value, decltype(sizeof(0)) length) {
  auto* bytes = static_cast<volatile unsigned char*>(destination);
  for (decltype(length) i = 0; i < length; ++i) bytes[i] = static_cast<unsigned char>(value);
  return destination;
}
extern "C" void* memcpy(void* destination, const void* source, decltype(sizeof(0)) length) {
  auto* to = static_cast<volatile unsigned char*>(destination);
  const auto* from = static_cast<const unsigned char*>(source);
  for (decltype(length) i = 0; i < length; ++i) to[i] = from[i];
  return destination;
}
extern "C" int memcmp(const void* a, const void* b, decltype(sizeof(0)) length) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
  for (decltype(length) i = 0; i < length; ++i) {
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

namespace {

using u8 = unsigned char;
using i64 = long long;

// ---- Output and checks ---------------------------------------------------------------------------

void Print(const char* text) {
  win32::DWORD length = 0;
  while (text[length] != '\0') ++length;
  win32::DWORD written = 0;
  WriteFile(GetStdHandle(win32::kStdOutputHandle), text, length, &written, nullptr);
}

void PrintNumber(i64 value) {
  char digits[24];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  const bool negative = value < 0;
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = '-';
  Print(digits + at);
}

int g_failures = 0;

bool Check(bool condition, const char* what) {
  Print(condition ? "ok: " : "FAILED: ");
  Print(what);
  Print("\n");
  if (!condition) ++g_failures;
  return condition;
}

[[noreturn]] void Abort(const char* why) {
  Print("FAILED: ");
  Print(why);
  Print("\n");
  ExitProcess(100);
}

bool SameBytes(const void* a, const void* b, int length) { return memcmp(a, b, length) == 0; }

// Neither of these may ever run: the plug-in's slot 17 frees its own memory, and the host never
// makes an object of the abstract interface.
}  // namespace

void operator delete(void* /*memory*/, decltype(sizeof(0)) /*size*/) noexcept {
  Abort("the host's operator delete was called: the plug-in's destructor slot did not free the instance");
}
extern "C" int _purecall() { Abort("a pure virtual function of the host's declaration was called"); }

namespace {

// ---- Destruction within a bound -------------------------------------------------------------------

// Destruction waits for the worker without a limit. A watchdog ends the program, saying so, once a
// destruction has taken longer than this, rather than leaving the test to the runner's limit.
constexpr win32::DWORD kDestructionBoundMs = 5000;
// GetTickCount() when the destruction in progress began (made odd, so never 0), or 0.
win32::DWORD g_destructionStarted = 0;

win32::DWORD Watchdog(void* /*parameter*/) {
  for (;;) {
    Sleep(100);
    const win32::DWORD started = __atomic_load_n(&g_destructionStarted, __ATOMIC_SEQ_CST);
    // Signed: the odd start may lie a millisecond ahead of the clock.
    const long elapsed = static_cast<long>(GetTickCount() - started);
    if (started != 0 && elapsed > static_cast<long>(kDestructionBoundMs)) {
      Abort(
          "the instance's destruction did not return within 5000 ms: its worker never ended (the stop event "
          "was not signalled, or the worker never saw it)");
    }
  }
}

void StartWatchdog() {
  const win32::HANDLE thread = CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
  if (thread == nullptr) Abort("no watchdog thread");
  CloseHandle(thread);
}

// Runs `end`, which ends an instance, under the watchdog.
template <class End>
void WithinBound(End end) {
  __atomic_store_n(&g_destructionStarted, GetTickCount() | 1, __ATOMIC_SEQ_CST);
  end();
  __atomic_store_n(&g_destructionStarted, 0, __ATOMIC_SEQ_CST);
}

// The host's own way of ending an instance.
void Delete(IBdaExtInterface* p) {
  WithinBound([p] { delete p; });
}

// ---- The process: heap and threads ---------------------------------------------------------------

struct HeapFigures {
  i64 bytes = 0;
  i64 blocks = 0;
};

// Busy bytes and blocks over every heap of the process, the C runtimes' heaps included.
HeapFigures WalkHeaps() {
  win32::HANDLE heaps[64];
  const win32::DWORD count = GetProcessHeaps(64, heaps);
  if (count == 0 || count > 64) Abort("GetProcessHeaps failed");
  HeapFigures figures;
  for (win32::DWORD i = 0; i < count; ++i) {
    if (HeapLock(heaps[i]) == 0) continue;
    win32::ProcessHeapEntry entry;
    memset(&entry, 0, sizeof(entry));
    while (HeapWalk(heaps[i], &entry) != 0) {
      if ((entry.flags & win32::kProcessHeapEntryBusy) != 0) {
        figures.bytes += entry.dataSize;
        ++figures.blocks;
      }
    }
    HeapUnlock(heaps[i]);
  }
  return figures;
}

int ThreadsOfThisProcess() {
  const win32::HANDLE snapshot = CreateToolhelp32Snapshot(win32::kSnapThread, 0);
  if (snapshot == nullptr || snapshot == reinterpret_cast<win32::HANDLE>(-1)) Abort("no thread snapshot");
  const win32::DWORD self = GetCurrentProcessId();
  int threads = 0;
  win32::ThreadEntry32 entry;
  memset(&entry, 0, sizeof(entry));
  entry.size = sizeof(entry);
  for (win32::BOOL more = Thread32First(snapshot, &entry); more != 0; more = Thread32Next(snapshot, &entry)) {
    if (entry.ownerProcessId == self) ++threads;
  }
  CloseHandle(snapshot);
  return threads;
}

// ---- The plug-in and the fakes, loaded by name ---------------------------------------------------

template <class Fn>
Fn Resolve(win32::HMODULE module, const char* name) {
  void* address = GetProcAddress(module, name);
  if (address == nullptr) {
    Print(name);
    Abort(" is missing");
  }
  return reinterpret_cast<Fn>(address);
}

const char* Ordinal(int ordinal) { return reinterpret_cast<const char*>(static_cast<decltype(sizeof(0))>(ordinal)); }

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
};

Plugin g_plugin;
Fakes g_fakes;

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

  g_plugin.module = LoadLibraryA("BdaExtOrlisk.dll");
  if (g_plugin.module == nullptr) Abort("LoadLibrary(BdaExtOrlisk.dll) failed");
  g_plugin.create = Resolve<CreateInstanceFn>(g_plugin.module, "BdaExt_CreateInstance2");
  g_plugin.destroy = Resolve<DestroyInstanceFn>(g_plugin.module, "BdaExt_DestroyInstance");
  g_plugin.offlineInfo = Resolve<GetOfflineInfoFn>(g_plugin.module, "BdaExt_GetOfflineInfo");
}

// The host's callback object; the worker calls it from its own thread.
class Callback final : public IBdaExtCallback {
 public:
  void OnCommand(const char* /*name*/) override { __atomic_fetch_add(&commands_, 1, __ATOMIC_SEQ_CST); }

 private:
  long commands_ = 0;
};
Callback g_callback;

struct Road {
  int number;
  const char* name;
};
constexpr Road kRoads[] = {{kHostFakesPinA, "pin-a"}, {kHostFakesPinB, "pin-b"}, {kHostFakesFilter, "filter"}};

// A tuner of the fakes for one case, checked on the way out: every reference back.
class Tuner {
 public:
  explicit Tuner(const Road& road) : road_(road), tuner_(g_fakes.createTuner(road.number)) {
    if (tuner_ == nullptr) Abort("no fake tuner");
  }
  Tuner(const Tuner&) = delete;
  Tuner& operator=(const Tuner&) = delete;
  ~Tuner() { g_fakes.destroyTuner(tuner_); }

  IBdaExtInterface* Create() const { return g_plugin.create(&g_callback, nullptr, g_fakes.filter(tuner_)); }
  bool RefsAtStart() const { return g_fakes.refsAtStart(tuner_) == 1; }
  HostFakesTuner* fakes() const { return tuner_; }
  const Road& road() const { return road_; }

 private:
  Road road_;
  HostFakesTuner* tuner_;
};

void Heading(const char* what, const Road& road) {
  Print("-- ");
  Print(what);
  Print(" on the ");
  Print(road.name);
  Print(" road\n");
}

// This plug-in's record, as the host documents it.
constexpr u8 kPluginRecord[33] = {33,   0,    0,    0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0xFF,
                                  0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// ---- The cases ---------------------------------------------------------------------------------

void CaseInfo() {
  Check(GetProcAddress(g_plugin.module, Ordinal(1)) == reinterpret_cast<void*>(g_plugin.create),
        "ordinal 1 is BdaExt_CreateInstance2");
  Check(GetProcAddress(g_plugin.module, Ordinal(2)) == reinterpret_cast<void*>(g_plugin.destroy),
        "ordinal 2 is BdaExt_DestroyInstance");
  Check(GetProcAddress(g_plugin.module, Ordinal(3)) == reinterpret_cast<void*>(g_plugin.offlineInfo),
        "ordinal 3 is BdaExt_GetOfflineInfo");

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
    Check(reinterpret_cast<const u8*>(&p->m_info) - reinterpret_cast<const u8*>(p) == 8,
          "the host's declaration puts the record at offset 8");
    Check(SameBytes(&p->m_info, offline, 33), "the record at offset 8 is the offline record, byte for byte");
    Delete(p);
    Check(tuner.RefsAtStart(), "after delete p every reference is back");
  }
}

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

void CaseDiSEqC() {
  const u8 message[4] = {0xE0, 0x10, 0x38, 0xF0};
  for (const Road& road : kRoads) {
    Heading("SendDiSEqC E0 10 38 F0, twice", road);
    Tuner tuner(road);
    IBdaExtInterface* p = tuner.Create();
    if (!Check(p != nullptr, "the plug-in makes an instance")) continue;
    DiSEqCCommand command;
    memset(&command, 0xA5, sizeof(command));
    memcpy(command.message, message, sizeof(message));
    command.length = 4;
    command.count = 2;
    command.pauseMs = 0;
    Check(p->SendDiSEqC(&command), "SendDiSEqC answers true");
    Check(command.message[0] == 0xE1, "the record's framing byte is now E1");

    Check(g_fakes.diseqcCount(tuner.fakes()) == 2, "the driver received two transmissions");
    for (int i = 0; i < 2; ++i) {
      u8 repeated[4];
      memcpy(repeated, message, sizeof(message));
      if (i > 0) repeated[0] = 0xE1;
      u8 expected[300];
      u8 received[300];
      const int expectedLength = g_fakes.expectedDiSEqC(road.number, repeated, 4, i == 1, expected, sizeof(expected));
      const int receivedLength = g_fakes.diseqcRequest(tuner.fakes(), i, received, sizeof(received));
      Check(receivedLength == expectedLength && expectedLength > 0 && SameBytes(received, expected, expectedLength),
            i == 0 ? "the first carries E0 10 38 F0, byte for byte" : "the second carries E1 10 38 F0, byte for byte");
    }
    Delete(p);
    Check(tuner.RefsAtStart(), "after delete p every reference is back");
  }
}

// How an instance is ended in the delete case.
enum class Ending { DeleteP, DestroyExport, SlotSeventeen };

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
      DeletingFn deleting = (*reinterpret_cast<DeletingFn* const*>(p))[17];
      Check(deleting(p, 1) == p, "slot 17 returns the object pointer");
      break;
    }
  }
}

void EndInstance(IBdaExtInterface* p, Ending ending) {
  WithinBound([p, ending] { EndInstanceNow(p, ending); });
}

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
      g_fakes.clearRequests(tuner.fakes());

      const int threadsBefore = ThreadsOfThisProcess();
      const HeapFigures before = WalkHeaps();
      IBdaExtInterface* p = tuner.Create();
      if (!Check(p != nullptr, "the plug-in makes an instance")) continue;
      Check(ThreadsOfThisProcess() == threadsBefore + 1, "the instance runs its worker thread");
      EndInstance(p, way.ending);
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
      Check(cleared.bytes <= before.bytes, "the instance's memory was freed: the heap is back where it started");
    }
  }
}

i64 ArgumentNumber(const char* text, i64 fallback) {
  if (text == nullptr || *text < '0' || *text > '9') return fallback;
  i64 value = 0;
  for (; *text >= '0' && *text <= '9'; ++text) value = value * 10 + (*text - '0');
  return value;
}

bool Equal(const char* a, const char* b) {
  while (*a != '\0' && *a == *b) {
    ++a;
    ++b;
  }
  return *a == *b;
}

void CaseCycles(const char* roadName, i64 cycles) {
  // Far less than the 104 bytes of one instance for each cycle: a leak of every instance cannot hide.
  constexpr i64 kBoundBytes = 16 * 1024;
  bool known = false;
  for (const Road& road : kRoads) {
    if (!Equal(roadName, road.name)) continue;
    known = true;
    Heading("create and delete p, cycles", road);
    Tuner tuner(road);
    for (int i = 0; i < 100; ++i) {
      Delete(tuner.Create());
      g_fakes.clearRequests(tuner.fakes());
    }
    const int threadsBefore = ThreadsOfThisProcess();
    const HeapFigures before = WalkHeaps();
    const win32::DWORD start = GetTickCount();
    bool created = true;
    for (i64 i = 0; i < cycles && created; ++i) {
      IBdaExtInterface* p = tuner.Create();
      created = p != nullptr;
      Delete(p);
      g_fakes.clearRequests(tuner.fakes());
    }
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
    Check(after.bytes - before.bytes <= kBoundBytes, "the process heap is where it started, within 16 KiB");
    Check(ThreadsOfThisProcess() == threadsBefore, "no thread is left behind");
    Check(tuner.RefsAtStart(), "every reference is back");
  }
  if (!known) Abort("cycles: no such road");
}

// The words of the command line after the program's own name.
const char* NextWord(const char* text, char* word, int capacity) {
  while (*text == ' ' || *text == '\t') ++text;
  const bool quoted = *text == '"';
  if (quoted) ++text;
  int length = 0;
  while (*text != '\0' && (quoted ? *text != '"' : (*text != ' ' && *text != '\t'))) {
    if (length < capacity - 1) word[length++] = *text;
    ++text;
  }
  if (quoted && *text == '"') ++text;
  word[length] = '\0';
  return text;
}

}  // namespace

extern "C" void HostMain() {
  char program[260];
  char which[32];
  char road[32];
  char count[32];
  const char* rest = NextWord(GetCommandLineA(), program, sizeof(program));
  rest = NextWord(rest, which, sizeof(which));
  rest = NextWord(rest, road, sizeof(road));
  NextWord(rest, count, sizeof(count));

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
  } else if (Equal(which, "cycles")) {
    CaseCycles(road, ArgumentNumber(count, 10000));
  } else {
    Abort("usage: msvc_host.exe info | trivial | diseqc | delete | cycles ROAD [COUNT]");
  }
  Print(g_failures == 0 ? "all checks passed\n" : "some checks FAILED\n");
  ExitProcess(static_cast<unsigned int>(g_failures > 100 ? 100 : g_failures));
}
