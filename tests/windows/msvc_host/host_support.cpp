// The host program's support: output, checks, the destruction watchdog, heap and thread figures, the
// clock and the command line's words, all on KERNEL32.dll alone.
#include "host_support.h"

// Freestanding: the compiler may still call these for copies and zeroing of records.
extern "C" void* memset(void* destination, int value, decltype(sizeof(0)) length) {
  // Writing through volatile keeps the compiler from turning this loop back into a call to memset,
  // which would recurse without end. memcpy below does the same.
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
    // The bytes are compared as unsigned, so 0x80 ranks above 0x7F; the first difference decides.
    // A length of 0 counts as equal.
    if (x[i] != y[i]) return x[i] < y[i] ? -1 : 1;
  }
  return 0;
}

namespace host {
namespace {

int g_failures = 0;
constexpr unsigned int kAbortExitCode = 100;

// GetTickCount() when the destruction in progress began (made odd, so never 0), or 0; and its bound.
win32::DWORD g_destructionStarted = 0;
win32::DWORD g_destructionBoundMs = kDestructionBoundMs;

// Set by the watchdog once its thread runs.
int g_watchdogRunning = 0;

win32::DWORD Watchdog(void* /*parameter*/) {
  __atomic_store_n(&g_watchdogRunning, 1, __ATOMIC_SEQ_CST);
  for (;;) {
    Sleep(100);
    const win32::DWORD started = __atomic_load_n(&g_destructionStarted, __ATOMIC_SEQ_CST);
    const win32::DWORD bound = __atomic_load_n(&g_destructionBoundMs, __ATOMIC_SEQ_CST);
    // Signed: the odd start may lie a millisecond ahead of the clock.
    const long elapsed = static_cast<long>(GetTickCount() - started);
    // The start is read again: on a busy machine this thread may have been held between reading it and
    // reading the clock while that destruction returned, and the next one is not over its bound.
    if (started != 0 && elapsed > static_cast<long>(bound) &&
        __atomic_load_n(&g_destructionStarted, __ATOMIC_SEQ_CST) == started) {
      Print("FAILED: the instance's destruction did not return within ");
      PrintNumber(bound);
      Print(" ms: its worker never ended (the stop event was not signalled, or the worker never saw it)\n");
      ExitProcess(kAbortExitCode);
    }
  }
}

}  // namespace

void Print(const char* text) {
  win32::DWORD length = 0;
  while (text[length] != '\0') ++length;
  win32::DWORD written = 0;
  WriteFile(GetStdHandle(win32::kStdOutputHandle), text, length, &written, nullptr);
}

void PrintNumber(i64 value) {
  // Room for the longest case: 19 digits, a sign and the terminator take 21 characters.
  char digits[24];
  int at = sizeof(digits) - 1;
  digits[at] = '\0';
  const bool negative = value < 0;
  // Negated as unsigned, because the most negative i64 has no positive counterpart in its own
  // type.
  unsigned long long magnitude = negative ? 0ULL - static_cast<unsigned long long>(value) : value;
  // Digits are written from the end backwards: 305 stores 5, 0, 3. The body runs before the test,
  // so 0 still prints one digit.
  do {
    digits[--at] = static_cast<char>('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  if (negative) digits[--at] = '-';
  Print(digits + at);
}

bool Check(bool condition, const char* what) {
  Print(condition ? "ok: " : "FAILED: ");
  Print(what);
  Print("\n");
  // A plain counter, so Check belongs on the host's main thread; the reaction that runs on the
  // worker's thread only stores its results.
  if (!condition) ++g_failures;
  return condition;
}

[[noreturn]] void Abort(const char* why) {
  Print("FAILED: ");
  Print(why);
  Print("\n");
  ExitProcess(kAbortExitCode);
}

bool SameBytes(const void* a, const void* b, int length) { return memcmp(a, b, length) == 0; }

int Failures() { return g_failures; }

// Neither of these may ever run: the plug-in's slot 17 frees its own memory, and the host never

void StartWatchdog() {
  const win32::HANDLE thread = CreateThread(nullptr, 0, &Watchdog, nullptr, 0, nullptr);
  if (thread == nullptr) Abort("no watchdog thread");
  CloseHandle(thread);
  // A thread's start-up allocates on the process heap before its routine runs (the thread-local data
  // of the modules that have it, the runtimes' thread attach: 352 bytes under wine 8 with the fakes
  // loaded), and the watchdog lives to the end. On a busy machine it may start only after a case has
  // weighed the heap, and its bytes would be taken for the plug-in's: no case begins before it runs.
  while (__atomic_load_n(&g_watchdogRunning, __ATOMIC_SEQ_CST) == 0) Sleep(1);
}

void BoundStarts(win32::DWORD boundMs) {
  __atomic_store_n(&g_destructionBoundMs, boundMs, __ATOMIC_SEQ_CST);
  __atomic_store_n(&g_destructionStarted, GetTickCount() | 1, __ATOMIC_SEQ_CST);
}
void BoundEnds() { __atomic_store_n(&g_destructionStarted, 0, __ATOMIC_SEQ_CST); }

HeapFigures WalkHeaps() {
  win32::HANDLE heaps[64];
  const win32::DWORD count = GetProcessHeaps(64, heaps);
  // When the array is too small, GetProcessHeaps returns the number it would need, so a count
  // above 64 means the handles cannot be used.
  if (count == 0 || count > 64) Abort("GetProcessHeaps failed");
  HeapFigures figures;
  for (win32::DWORD i = 0; i < count; ++i) {
    // The lock keeps other threads from changing the heap during the walk; a heap that cannot be
    // locked is left out of the figures.
    if (HeapLock(heaps[i]) == 0) continue;
    win32::ProcessHeapEntry entry;
    // HeapWalk starts at the beginning of the heap when the entry's data pointer is null.
    memset(&entry, 0, sizeof(entry));
    while (HeapWalk(heaps[i], &entry) != 0) {
      // Free blocks and region entries are passed over, so memory the heap keeps after a free does
      // not count.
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
  // Thread32First fails unless the size is filled in beforehand.
  entry.size = sizeof(entry);
  for (win32::BOOL more = Thread32First(snapshot, &entry); more != 0; more = Thread32Next(snapshot, &entry)) {
    // A thread snapshot covers the whole system whatever process is asked for, so the owner is
    // compared here. The calling thread and the watchdog are counted too.
    if (entry.ownerProcessId == self) ++threads;
  }
  CloseHandle(snapshot);
  return threads;
}

i64 Ticks() {
  i64 now = 0;
  QueryPerformanceCounter(&now);
  return now;
}

void PrintMilliseconds(i64 ticks) {
  i64 frequency = 1;
  QueryPerformanceFrequency(&frequency);
  // At 10,000,000 ticks a second, 10,050 ticks make 1005 microseconds; the two padding zeros below
  // then give 1.005 ms instead of 1.5.
  const i64 micro = ticks * 1000000 / (frequency > 0 ? frequency : 1);
  PrintNumber(micro / 1000);
  Print(".");
  const i64 fraction = micro % 1000;
  if (fraction < 100) Print("0");
  if (fraction < 10) Print("0");
  PrintNumber(fraction);
  Print(" ms");
}

i64 ArgumentNumber(const char* text, i64 fallback) {
  // Null, an empty word or anything not starting with a digit, a minus sign included, gives the
  // fallback. Reading stops at the first other character, so 250x gives 250.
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
  // The loop also stops at the end of `a`, so comparing here rejects a mere prefix: pin against
  // pin-a compares the terminator with the dash.
  return *a == *b;
}

const char* NextWord(const char* text, char* word, int capacity) {
  while (*text == ' ' || *text == '\t') ++text;
  const bool quoted = *text == '"';
  if (quoted) ++text;
  int length = 0;
  while (*text != '\0' && (quoted ? *text != '"' : (*text != ' ' && *text != '\t'))) {
    // An overlong word is cut to fit but still consumed to its end, so the next call starts at the
    // next word. At the end of the line the word comes back empty. `capacity` must be at least 1
    // for the terminator.
    if (length < capacity - 1) word[length++] = *text;
    ++text;
  }
  if (quoted && *text == '"') ++text;
  word[length] = '\0';
  return text;
}

}  // namespace host

// Neither of these may ever run: the plug-in's slot 17 frees its own memory, and the host never
// makes an object of the abstract interface.
void operator delete(void* /*memory*/, decltype(sizeof(0)) /*size*/) noexcept {
  host::Abort("the host's operator delete was called: the plug-in's destructor slot did not free the instance");
}
// The Microsoft ABI fills the table slots of pure virtual functions with this symbol.
extern "C" int _purecall() { host::Abort("a pure virtual function of the host's declaration was called"); }
