// The platform's thread, event, wait and time functions that the plug-in calls, as one table of
// pointers with the platform's own signatures: what a simulator puts in their place (in the native
// layer through its hook, in a loaded DLL through its import table) to run the plug-in on a clock
// and a scheduler of its own. Nothing in the plug-in uses it.
#pragma once

#include <platform/platform.h>

namespace platform {

struct KernelFunctions {
  HANDLE(WINAPI* CreateEventW)(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
  BOOL(WINAPI* SetEvent)(HANDLE event);
  BOOL(WINAPI* ResetEvent)(HANDLE event);
  DWORD(WINAPI* WaitForSingleObject)(HANDLE handle, DWORD milliseconds);
  HANDLE(WINAPI* CreateThread)
  (LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
   DWORD creationFlags, LPDWORD threadId);
  BOOL(WINAPI* CloseHandle)(HANDLE handle);
  DWORD(WINAPI* GetCurrentThreadId)();
  void(WINAPI* Sleep)(DWORD milliseconds);
  BOOL(WINAPI* QueryPerformanceCounter)(LARGE_INTEGER* count);
  BOOL(WINAPI* QueryPerformanceFrequency)(LARGE_INTEGER* frequency);
  BOOL(WINAPI* GetModuleHandleExW)(DWORD flags, LPCWSTR moduleName, HMODULE* module);
  void(WINAPI* FreeLibraryAndExitThread)(HMODULE module, DWORD exitCode);
};

}  // namespace platform
