// The plug-in's thread, event, wait and time functions on the Linux build: each goes to this layer's
// own (kernel_objects.cpp, threads.cpp, module.cpp) unless a replacement table is installed, as the
// simulator does to run the plug-in on its own clock. Reading the table is one atomic load.
#include <platform/kernel_functions.h>
#include <platform/native_hooks.h>

#include <atomic>

namespace native {
namespace own {

// Forwards each of the plug-in's global platform calls through one shared pointer to a function
// table. The pointer starts at this layer's own functions, declared here and defined in other
// files of the layer, and SetKernelFunctions swaps the whole table at once. The pointer is read
// anew on every call, so a swap takes effect from the next call, while a call already under way
// stays in the function it entered.
HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name);
BOOL SetEvent(HANDLE event);
BOOL ResetEvent(HANDLE event);
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId);
BOOL CloseHandle(HANDLE handle);
DWORD GetCurrentThreadId();
void Sleep(DWORD milliseconds);
BOOL QueryPerformanceCounter(LARGE_INTEGER* count);
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

}  // namespace own

namespace {

// Filled by position, so the order must follow the members of KernelFunctions. SetEvent,
// ResetEvent and CloseHandle share a signature, and a swap among them would still compile.
const platform::KernelFunctions kOwnFunctions = {&own::CreateEventW,
                                                 &own::SetEvent,
                                                 &own::ResetEvent,
                                                 &own::WaitForSingleObject,
                                                 &own::CreateThread,
                                                 &own::CloseHandle,
                                                 &own::GetCurrentThreadId,
                                                 &own::Sleep,
                                                 &own::QueryPerformanceCounter,
                                                 &own::QueryPerformanceFrequency,
                                                 &own::GetModuleHandleExW,
                                                 &own::FreeLibraryAndExitThread};

// Never null: it starts at the own table, and SetKernelFunctions turns null into that table.
std::atomic<const platform::KernelFunctions*> g_functions{&kOwnFunctions};

// The acquire load pairs with the release store in SetKernelFunctions, so a caller that sees a new
// table also sees the entries written before it was installed.
const platform::KernelFunctions& Functions() { return *g_functions.load(std::memory_order_acquire); }

}  // namespace

// Gives the own table even while a replacement is installed, so a replacement can call through it
// without coming back to itself.
const platform::KernelFunctions& OwnKernelFunctions() { return kOwnFunctions; }

// Keeps the pointer and copies nothing, so the table must stay alive until another is set and no
// call is still using it.
void SetKernelFunctions(const platform::KernelFunctions* functions) {
  g_functions.store(functions != nullptr ? functions : &kOwnFunctions, std::memory_order_release);
}

}  // namespace native

HANDLE CreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  return native::Functions().CreateEventW(attributes, manualReset, initialState, name);
}
BOOL SetEvent(HANDLE event) { return native::Functions().SetEvent(event); }
BOOL ResetEvent(HANDLE event) { return native::Functions().ResetEvent(event); }
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  return native::Functions().WaitForSingleObject(handle, milliseconds);
}
HANDLE CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start, LPVOID parameter,
                    DWORD creationFlags, LPDWORD threadId) {
  return native::Functions().CreateThread(attributes, stackSize, start, parameter, creationFlags, threadId);
}
// Goes to the table installed now, not the one that made the handle; this layer's own version
// returns FALSE for a handle it has not published.
BOOL CloseHandle(HANDLE handle) { return native::Functions().CloseHandle(handle); }
DWORD GetCurrentThreadId() { return native::Functions().GetCurrentThreadId(); }
void Sleep(DWORD milliseconds) { native::Functions().Sleep(milliseconds); }
// Counter and frequency have to come from the same table to give a time: with this layer's
// 1,000,000,000 ticks a second, 1 ms is 1,000,000 ticks.
BOOL QueryPerformanceCounter(LARGE_INTEGER* count) { return native::Functions().QueryPerformanceCounter(count); }
BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  return native::Functions().QueryPerformanceFrequency(frequency);
}
BOOL GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  return native::Functions().GetModuleHandleExW(flags, moduleName, module);
}
void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  native::Functions().FreeLibraryAndExitThread(module, exitCode);
  // A replacement must end the thread as the platform's does; if it returned, this one does.
  native::own::FreeLibraryAndExitThread(module, exitCode);
}
