// The few Win32 functions and records the Microsoft-ABI host program uses, declared here from the
// platform's documentation: the program is freestanding, with neither the compiler vendor's headers
// nor its libraries, and links against mingw-w64's import library of KERNEL32.dll.
#pragma once

namespace win32 {

using BOOL = int;
using BYTE = unsigned char;
using WORD = unsigned short;
using DWORD = unsigned long;  // 32 bits on 64-bit Windows
using HANDLE = void*;
using HMODULE = void*;
using FARPROC = void*;

inline constexpr DWORD kStdOutputHandle = static_cast<DWORD>(-11);
inline constexpr WORD kProcessHeapEntryBusy = 0x0004;
inline constexpr DWORD kSnapThread = 0x00000004;
inline constexpr DWORD kSynchronize = 0x00100000;
inline constexpr DWORD kWaitObject0 = 0;

// One entry of a heap walk. Only the fields the program reads are named; the union that follows
// them describes a block or a region and is not read.
struct ProcessHeapEntry {
  void* data;
  DWORD dataSize;
  BYTE overhead;
  BYTE regionIndex;
  WORD flags;
  BYTE blockOrRegion[24];
};
static_assert(sizeof(ProcessHeapEntry) == 40, "PROCESS_HEAP_ENTRY is 40 bytes on x64");

struct ThreadEntry32 {
  DWORD size;
  DWORD usage;
  DWORD threadId;
  DWORD ownerProcessId;
  long basePriority;
  long deltaPriority;
  DWORD flags;
};
static_assert(sizeof(ThreadEntry32) == 28, "THREADENTRY32 is 28 bytes");

}  // namespace win32

extern "C" {
__declspec(dllimport) win32::HMODULE LoadLibraryA(const char* name);
__declspec(dllimport) win32::FARPROC GetProcAddress(win32::HMODULE module, const char* nameOrOrdinal);
__declspec(dllimport) win32::DWORD GetLastError();
__declspec(dllimport) win32::HANDLE GetStdHandle(win32::DWORD which);
__declspec(dllimport) win32::BOOL
    WriteFile(win32::HANDLE file, const void* data, win32::DWORD length, win32::DWORD* written, void* overlapped);
__declspec(dllimport) const char* GetCommandLineA();
__declspec(dllimport) __declspec(noreturn) void ExitProcess(unsigned int code);
__declspec(dllimport) win32::DWORD GetTickCount();
__declspec(dllimport) void Sleep(win32::DWORD milliseconds);
__declspec(dllimport) win32::DWORD GetProcessHeaps(win32::DWORD count, win32::HANDLE* heaps);
__declspec(dllimport) win32::BOOL HeapLock(win32::HANDLE heap);
__declspec(dllimport) win32::BOOL HeapUnlock(win32::HANDLE heap);
__declspec(dllimport) win32::BOOL HeapWalk(win32::HANDLE heap, win32::ProcessHeapEntry* entry);
__declspec(dllimport) win32::DWORD GetCurrentProcessId();
__declspec(dllimport) win32::HANDLE CreateToolhelp32Snapshot(win32::DWORD flags, win32::DWORD processId);
__declspec(dllimport) win32::BOOL Thread32First(win32::HANDLE snapshot, win32::ThreadEntry32* entry);
__declspec(dllimport) win32::BOOL Thread32Next(win32::HANDLE snapshot, win32::ThreadEntry32* entry);
__declspec(dllimport) win32::BOOL CloseHandle(win32::HANDLE handle);
__declspec(dllimport) win32::DWORD GetCurrentThreadId();
__declspec(dllimport) win32::HANDLE OpenThread(win32::DWORD access, win32::BOOL inherit, win32::DWORD threadId);
__declspec(dllimport) win32::DWORD WaitForSingleObject(win32::HANDLE handle, win32::DWORD milliseconds);
__declspec(dllimport) win32::BOOL QueryPerformanceCounter(long long* count);
__declspec(dllimport) win32::BOOL QueryPerformanceFrequency(long long* frequency);
__declspec(dllimport) win32::HANDLE
    CreateThread(void* attributes, decltype(sizeof(0)) stackSize, win32::DWORD (*start)(void* parameter),
                 void* parameter, win32::DWORD flags, win32::DWORD* threadId);
}
