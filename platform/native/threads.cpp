// Thread identifiers and thread exit of the Linux platform layer. A thread ends early with a long
// jump back to its body's start, which skips the frames between without unwinding them, as the
// platform's ExitThread does; those frames must hold nothing that needs destroying.
#include "threads.h"

#include <atomic>
#include <csetjmp>
#include <cstdlib>

namespace native {
namespace {

std::atomic<DWORD> g_nextThreadId{1};
thread_local DWORD t_threadId = 0;
thread_local std::jmp_buf* t_exitPoint = nullptr;

}  // namespace

DWORD NextThreadId() { return g_nextThreadId.fetch_add(1); }

void RunThreadBody(DWORD id, LPTHREAD_START_ROUTINE start, LPVOID parameter) {
  t_threadId = id;
  std::jmp_buf exitPoint;
  t_exitPoint = &exitPoint;
  if (setjmp(exitPoint) == 0) start(parameter);
  t_exitPoint = nullptr;
}

void ExitCurrentThread() {
  // A thread this layer did not start has no body to leave: ending it some other way would hide the
  // caller's mistake.
  if (t_exitPoint == nullptr) std::abort();
  std::longjmp(*t_exitPoint, 1);
}

namespace own {

DWORD GetCurrentThreadId() {
  if (t_threadId == 0) t_threadId = NextThreadId();
  return t_threadId;
}

}  // namespace own
}  // namespace native
