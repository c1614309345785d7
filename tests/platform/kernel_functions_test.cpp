// The Linux layer's thread, event, wait and time functions go to the table in force: each one, with
// its arguments as given and its result handed back, and to this layer's own again once the table
// is removed. The simulator runs the plug-in on its own clock through exactly this.
#include <gtest/gtest.h>
#include <platform/kernel_functions.h>
#include <platform/native_hooks.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// What the replacement table saw, in order: each call's name and its arguments in words.
std::vector<std::string> g_seen;

// Addresses change from run to run, so only null or not is recorded and the expected list can be
// written out literally.
std::string Pointer(const void* pointer) { return pointer == nullptr ? "null" : "pointer"; }
// The cast gives BOOL, DWORD and SIZE_T one unsigned form: TRUE becomes "1" and INFINITE becomes
// "4294967295".
template <class T>
std::string Text(T value) {
  return std::to_string(static_cast<unsigned long long>(value));
}

// The replacements forward through this table and not by the plain function name, which would go
// to the table in force and so back into the same replacement without end.
const platform::KernelFunctions& Own() { return native::OwnKernelFunctions(); }

// Records first, then forwards, so the caller gets a real event that the later set, wait and reset
// calls can work on.
HANDLE WINAPI SeenCreateEventW(LPSECURITY_ATTRIBUTES attributes, BOOL manualReset, BOOL initialState, LPCWSTR name) {
  g_seen.push_back("CreateEventW " + Pointer(attributes) + " " + Text(manualReset) + " " + Text(initialState) + " " +
                   Pointer(name));
  return Own().CreateEventW(attributes, manualReset, initialState, name);
}
BOOL WINAPI SeenSetEvent(HANDLE event) {
  g_seen.push_back("SetEvent");
  return Own().SetEvent(event);
}
BOOL WINAPI SeenResetEvent(HANDLE event) {
  g_seen.push_back("ResetEvent");
  return Own().ResetEvent(event);
}
// The handle's value is not predictable, so only the timeout is recorded; it also tells the waits
// apart.
DWORD WINAPI SeenWaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  g_seen.push_back("WaitForSingleObject " + Text(milliseconds));
  return Own().WaitForSingleObject(handle, milliseconds);
}
HANDLE WINAPI SeenCreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  g_seen.push_back("CreateThread " + Text(stackSize) + " " + Text(creationFlags));
  return Own().CreateThread(attributes, stackSize, start, parameter, creationFlags, threadId);
}
BOOL WINAPI SeenCloseHandle(HANDLE handle) {
  g_seen.push_back("CloseHandle");
  return Own().CloseHandle(handle);
}
// Made up and not forwarded: the caller can get 4242 only if the replacement's result is handed
// back to it.
DWORD WINAPI SeenGetCurrentThreadId() {
  g_seen.push_back("GetCurrentThreadId");
  return 4242;
}
// Only records; no time passes while this table is in force.
void WINAPI SeenSleep(DWORD milliseconds) { g_seen.push_back("Sleep " + Text(milliseconds)); }
// The count 7 and the frequency 11 differ, so two crossed table entries would show in the answers
// as well as in the names.
BOOL WINAPI SeenQueryPerformanceCounter(LARGE_INTEGER* count) {
  g_seen.push_back("QueryPerformanceCounter");
  count->QuadPart = 7;
  return TRUE;
}
BOOL WINAPI SeenQueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  g_seen.push_back("QueryPerformanceFrequency");
  frequency->QuadPart = 11;
  return TRUE;
}
BOOL WINAPI SeenGetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  g_seen.push_back("GetModuleHandleExW " + Text(flags));
  return Own().GetModuleHandleExW(flags, moduleName, module);
}
// Not called here: ending a thread of the test's own is no part of what is checked.
void WINAPI SeenFreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  Own().FreeLibraryAndExitThread(module, exitCode);
}

// Filled by position, so the order must follow the members of KernelFunctions. SetEvent,
// ResetEvent and CloseHandle share one signature: swapping them would still compile and show only
// in the recorded names.
const platform::KernelFunctions kSeen = {&SeenCreateEventW,
                                         &SeenSetEvent,
                                         &SeenResetEvent,
                                         &SeenWaitForSingleObject,
                                         &SeenCreateThread,
                                         &SeenCloseHandle,
                                         &SeenGetCurrentThreadId,
                                         &SeenSleep,
                                         &SeenQueryPerformanceCounter,
                                         &SeenQueryPerformanceFrequency,
                                         &SeenGetModuleHandleExW,
                                         &SeenFreeLibraryAndExitThread};

// Ends at once, so the wait without a limit returns. It must call none of the recorded functions:
// g_seen has no lock, and an entry from a second thread would land at an unpredictable place.
DWORD WINAPI Returns(LPVOID) { return 0; }

// Calls each function once, as the plug-in would; the answers of those the table makes up.
struct Answers {
  DWORD threadId = 0;
  std::int64_t count = 0;
  std::int64_t frequency = 0;
};
Answers CallEach() {
  Answers answers;
  // Manual reset, not signalled at first. The successful wait leaves the event signalled, so the
  // timeout of the second wait proves that ResetEvent worked; an auto-reset event would time out
  // there without it.
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_NE(nullptr, event);
  EXPECT_TRUE(SetEvent(event));
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(event, 5));
  EXPECT_TRUE(ResetEvent(event));
  EXPECT_EQ(WAIT_TIMEOUT, WaitForSingleObject(event, 0));
  EXPECT_TRUE(CloseHandle(event));
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, &Returns, nullptr, 0, &id);
  EXPECT_NE(nullptr, thread);
  EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread, INFINITE));
  EXPECT_TRUE(CloseHandle(thread));
  answers.threadId = GetCurrentThreadId();
  Sleep(0);
  // Used for both queries, so the count is copied out before the frequency overwrites it.
  LARGE_INTEGER value{};
  EXPECT_TRUE(QueryPerformanceCounter(&value));
  answers.count = value.QuadPart;
  EXPECT_TRUE(QueryPerformanceFrequency(&value));
  answers.frequency = value.QuadPart;
  HMODULE module = nullptr;
  // The flags are 4 and 2, recorded as 6. The first makes the name parameter an address inside the
  // module, here that of Returns; the second takes no reference, so there is none to give back.
  EXPECT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                 reinterpret_cast<LPCWSTR>(&Returns), &module));
  return answers;
}

TEST(KernelFunctions, EachGoesToTheTableInForceWithItsArgumentsAndBackToTheLayersOwn) {
  g_seen.clear();
  native::SetKernelFunctions(&kSeen);
  const Answers replaced = CallEach();
  // Removed before the comparisons, so the record holds the calls of the first run alone and the
  // second run meets the layer's own functions.
  native::SetKernelFunctions(nullptr);
  // One entry for each call in CallEach, in its order; a call added, dropped or moved there must
  // be changed here too.
  const std::vector<std::string> expected = {"CreateEventW null 1 0 null",
                                             "SetEvent",
                                             "WaitForSingleObject 5",
                                             "ResetEvent",
                                             "WaitForSingleObject 0",
                                             "CloseHandle",
                                             "CreateThread 0 0",
                                             "WaitForSingleObject 4294967295",
                                             "CloseHandle",
                                             "GetCurrentThreadId",
                                             "Sleep 0",
                                             "QueryPerformanceCounter",
                                             "QueryPerformanceFrequency",
                                             "GetModuleHandleExW 6"};
  EXPECT_EQ(expected, g_seen);
  EXPECT_EQ(4242u, replaced.threadId);
  EXPECT_EQ(7, replaced.count);
  EXPECT_EQ(11, replaced.frequency);

  // Emptied so that anything found after the second run could only come from a table still in
  // force.
  g_seen.clear();
  const Answers own = CallEach();
  EXPECT_TRUE(g_seen.empty());
  EXPECT_NE(4242u, own.threadId);
  // The count is left out here: a running counter has no value that can be ruled out.
  EXPECT_NE(11, own.frequency);
}

}  // namespace
