// What the Microsoft-ABI host program's cases share that is not the plug-in: output and checks, the
// watchdog that bounds each destruction, the process's heap and thread figures, a clock, and the words
// of the command line. Freestanding: nothing here comes from a C or C++ runtime.
#pragma once

#include "win32_subset.h"

// Freestanding: the compiler may still call these for copies and zeroing of records.
extern "C" void* memset(void* destination, int value, decltype(sizeof(0)) length);
extern "C" void* memcpy(void* destination, const void* source, decltype(sizeof(0)) length);
extern "C" int memcmp(const void* a, const void* b, decltype(sizeof(0)) length);

namespace host {

using u8 = unsigned char;
using i64 = long long;

void Print(const char* text);
void PrintNumber(i64 value);
// Prints "ok: WHAT" or "FAILED: WHAT", counts the failures and returns the condition.
bool Check(bool condition, const char* what);
int Failures();
[[noreturn]] void Abort(const char* why);
bool SameBytes(const void* a, const void* b, int length);

// Destruction waits for the worker without a limit. A watchdog thread ends the program, saying so,
// once a destruction has taken longer than its bound (five seconds), rather than leaving the test to
// the runner's limit.
inline constexpr win32::DWORD kDestructionBoundMs = 5000;
// The cycles' bound for each of their destructions: ten thousand of them in a row, three programs at
// once, on the one wine server that every wine program of a busy machine shares. A destruction that
// never returns is still told within half a minute; one that a busy server kept waiting a few seconds
// is not taken for it.
inline constexpr win32::DWORD kCycleDestructionBoundMs = 30000;
void StartWatchdog();
void BoundStarts(win32::DWORD boundMs);
void BoundEnds();
// Runs `end`, which ends an instance, under the watchdog.
template <class End>
void WithinBound(End end, win32::DWORD boundMs = kDestructionBoundMs) {
  BoundStarts(boundMs);
  end();
  BoundEnds();
}

struct HeapFigures {
  i64 bytes = 0;
  i64 blocks = 0;
};
// Busy bytes and blocks over every heap of the process, the C runtimes' heaps included.
HeapFigures WalkHeaps();
int ThreadsOfThisProcess();

// The performance counter, and a span of it in milliseconds and thousandths.
i64 Ticks();
void PrintMilliseconds(i64 ticks);

i64 ArgumentNumber(const char* text, i64 fallback);
bool Equal(const char* a, const char* b);
// The next word of a command line (quotes group), copied to `word`; returns what follows it.
const char* NextWord(const char* text, char* word, int capacity);

}  // namespace host
