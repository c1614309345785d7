// Internal to the Linux platform layer: what a thread started by CreateThread knows of itself, its
// identifier and the point where ExitThread-like calls leave it.
#pragma once

#include <platform/platform.h>

namespace native {

// A new thread identifier; identifiers are never used twice.
DWORD NextThreadId();

// Runs `start` as the body of the thread `id`, on the calling (new) thread. ExitCurrentThread ends
// the body there.
void RunThreadBody(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter);

// Leaves the current thread body at once, as ExitThread does: nothing on its stack is unwound. Only
// for a thread that RunThreadBody runs.
[[noreturn]] void ExitCurrentThread();

}  // namespace native
