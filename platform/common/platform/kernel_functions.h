// The platform's thread, event, wait and time functions that the plug-in calls, as one table of
// pointers with the platform's own signatures: what a simulator puts in their place (in the native
// layer through its hook, in a loaded DLL through its import table) to run the plug-in on a clock
// and a scheduler of its own. Nothing in the plug-in uses it.
//
// BDAEXT_KERNEL_FUNCTIONS is the one list of them; everything that names them all (this table, the
// native layer's forwarding, the simulated kernel, the import names a patcher looks for) is made
// from it. Each entry is X(result, name, (parameters), (arguments)); the one that never returns is
// given to ENDS_THREAD instead, since whatever stands in for it must not return either. A user that
// needs no such difference passes the same macro twice.
#pragma once

#include <platform/platform.h>

#include <type_traits>

// clang-format off
#define BDAEXT_KERNEL_FUNCTIONS(X, ENDS_THREAD)                                                                 \
  X(HANDLE, CreateEventW, (LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name), \
    (attributes, manualReset, initialState, name))                                                             \
  X(BOOL, SetEvent, (HANDLE event), (event))                                                                   \
  X(BOOL, ResetEvent, (HANDLE event), (event))                                                                 \
  X(DWORD, WaitForSingleObject, (HANDLE handle, DWORD milliseconds), (handle, milliseconds))                   \
  X(HANDLE, CreateThread,                                                                                      \
    (LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,       \
     DWORD creationFlags, LPDWORD threadId),                                                                   \
    (attributes, stackSize, start, parameter, creationFlags, threadId))                                        \
  X(BOOL, CloseHandle, (HANDLE handle), (handle))                                                              \
  X(DWORD, GetCurrentThreadId, (), ())                                                                         \
  X(void, Sleep, (DWORD milliseconds), (milliseconds))                                                         \
  X(BOOL, QueryPerformanceCounter, (LARGE_INTEGER* count), (count))                                            \
  X(BOOL, QueryPerformanceFrequency, (LARGE_INTEGER* frequency), (frequency))                                  \
  X(BOOL, GetModuleHandleExW, (DWORD flags, LPCWSTR moduleName, HMODULE* module), (flags, moduleName, module)) \
  ENDS_THREAD(void, FreeLibraryAndExitThread, (HMODULE module, DWORD exitCode), (module, exitCode))
// clang-format on

namespace platform {

#define BDAEXT_KERNEL_POINTER(result, name, parameters, arguments) result(WINAPI* name) parameters;
struct KernelFunctions {
  BDAEXT_KERNEL_FUNCTIONS(BDAEXT_KERNEL_POINTER, BDAEXT_KERNEL_POINTER)
};
#undef BDAEXT_KERNEL_POINTER

// Each entry has the signature the platform declares for the function of its name: a slip in the
// list fails here rather than in a cast of an import.
#define BDAEXT_KERNEL_SIGNATURE(result, name, parameters, arguments)                     \
  static_assert(std::is_same<decltype(&::name), decltype(KernelFunctions::name)>::value, \
                #name " in the list has the platform's signature");
BDAEXT_KERNEL_FUNCTIONS(BDAEXT_KERNEL_SIGNATURE, BDAEXT_KERNEL_SIGNATURE)
#undef BDAEXT_KERNEL_SIGNATURE

}  // namespace platform
