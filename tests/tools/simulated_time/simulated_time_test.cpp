// The simulated clock and scheduler (tools/simulated_time/) through the platform's signatures, as the plug-in
// meets them: time that stands still while a thread runs and jumps to the earliest deadline, events
// and thread ends that wake their waiters, every call a scheduling point of the policy, and a hang or
// a run that does not end told in one sentence with exit code 5.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"

namespace {

using simtime::Scheduler;
using simtime::SimKernel;

constexpr int kExitHangs = 5;

// The default order, counting the scheduling points it is asked about.
class CountingPolicy final : public simtime::SchedulePolicy {
 public:
  int Pick(const std::vector<int>& runnable, int current) override {
    ++points;
    return order.Pick(runnable, current);
  }
  int points = 0;

 private:
  simtime::RunUntilBlockedPolicy order;
};

// The scheduler of the case that runs, for its threads.
Scheduler* g_scheduler = nullptr;

void ReportHang(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  std::_Exit(kExitHangs);
}

class Clock : public testing::Test {
 protected:
  Clock() : scheduler_(policy_, &ReportHang) {
    scheduler_.Adopt("host");
    kernel_ = std::make_unique<SimKernel>(scheduler_, native::OwnKernelFunctions());
    g_scheduler = &scheduler_;
  }
  const platform::KernelFunctions& k() const { return SimKernel::Functions(); }
  double NowMs() const { return scheduler_.NowMs(); }
  HANDLE Start(LPTHREAD_START_ROUTINE routine, void* parameter, DWORD* id = nullptr) {
    return k().CreateThread(nullptr, 0, routine, parameter, 0, id);
  }
  void Join(HANDLE thread) {
    EXPECT_EQ(k().WaitForSingleObject(thread, INFINITE), WAIT_OBJECT_0);
    k().CloseHandle(thread);
  }

  CountingPolicy policy_;
  Scheduler scheduler_;
  std::unique_ptr<SimKernel> kernel_;
};

// What the threads of a case saw, in the order they saw it, each with its time in ms from `base`.
struct Log {
  std::vector<std::string> seen;
  HANDLE event = nullptr;
  double base = 0;
  void Note(const std::string& what) {
    char at[64];
    std::snprintf(at, sizeof(at), "%s@%.0f", what.c_str(), g_scheduler->NowMs() - base);
    seen.push_back(at);
  }
};

Log* g_log = nullptr;

DWORD SleepThreeTimes(LPVOID) {
  for (int i = 0; i < 3; ++i) {
    SimKernel::Functions().Sleep(100);
    g_log->Note("worker");
  }
  return 0;
}

}  // namespace

TEST_F(Clock, TimeJumpsToTheEarliestDeadlineOnceEveryThreadIsBlocked) {
  Log log;
  g_log = &log;
  HANDLE worker = Start(&SleepThreeTimes, nullptr);
  ASSERT_NE(worker, nullptr);
  // The host runs on until it blocks: the worker has not run yet, and no time has passed.
  EXPECT_EQ(NowMs(), 0);
  EXPECT_TRUE(log.seen.empty());
  k().Sleep(250);
  log.Note("host");
  Join(worker);
  EXPECT_EQ(log.seen, (std::vector<std::string>{"worker@100", "worker@200", "host@250", "worker@300"}));
  LARGE_INTEGER count{};
  LARGE_INTEGER frequency{};
  ASSERT_TRUE(k().QueryPerformanceCounter(&count));
  ASSERT_TRUE(k().QueryPerformanceFrequency(&frequency));
  EXPECT_EQ(count.QuadPart * 1000 / frequency.QuadPart, 300);
}

namespace {

DWORD WaitForTheEvent(LPVOID timeout) {
  const DWORD result = SimKernel::Functions().WaitForSingleObject(
      g_log->event, static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(timeout)));
  g_log->Note(result == WAIT_OBJECT_0 ? "set" : result == WAIT_TIMEOUT ? "timeout" : "failed");
  return 0;
}

void* Timeout(DWORD ms) { return reinterpret_cast<void*>(static_cast<std::uintptr_t>(ms)); }

}  // namespace

TEST_F(Clock, EventsWakeTheirWaitersAsThePlatformsDo) {
  struct Case {
    BOOL manualReset;
    DWORD timeout;
    std::vector<std::string> seen;  // two waiters, the event set once at 50 ms
    DWORD waitAfter;                // a wait of 0 ms after both have gone on
  };
  const Case cases[] = {
      // Manual reset: both wake, and the event stays set.
      {TRUE, INFINITE, {"set@50", "set@50"}, WAIT_OBJECT_0},
      // Auto reset: the first waiter takes it; the second times out at its own deadline.
      {FALSE, 80, {"set@50", "timeout@80"}, WAIT_TIMEOUT},
  };
  for (const Case& c : cases) {
    Log log;
    log.base = NowMs();
    g_log = &log;
    log.event = k().CreateEventW(nullptr, c.manualReset, FALSE, nullptr);
    HANDLE first = Start(&WaitForTheEvent, Timeout(c.timeout));
    HANDLE second = Start(&WaitForTheEvent, Timeout(c.timeout));
    k().Sleep(50);
    EXPECT_TRUE(k().SetEvent(log.event));
    Join(first);
    Join(second);
    EXPECT_EQ(log.seen, c.seen) << "manual reset " << c.manualReset;
    EXPECT_EQ(k().WaitForSingleObject(log.event, 0), c.waitAfter);
    EXPECT_TRUE(k().ResetEvent(log.event));
    EXPECT_EQ(k().WaitForSingleObject(log.event, 0), WAIT_TIMEOUT);
    // Set with no one waiting: the first wait takes it, and an auto-reset event is then no longer set.
    EXPECT_TRUE(k().SetEvent(log.event));
    EXPECT_EQ(k().WaitForSingleObject(log.event, 0), WAIT_OBJECT_0);
    EXPECT_EQ(k().WaitForSingleObject(log.event, 0), c.waitAfter);
    EXPECT_TRUE(k().CloseHandle(log.event));
    // A closed handle is not the simulation's any more: the wait fails, as on the platform.
    EXPECT_EQ(k().WaitForSingleObject(log.event, 0), WAIT_FAILED);
  }
}

namespace {

DWORD ReportOwnId(LPVOID id) {
  *static_cast<DWORD*>(id) = SimKernel::Functions().GetCurrentThreadId();
  return 0;
}

}  // namespace

TEST_F(Clock, AThreadKnowsTheIdentifierItsCreatorWasGiven) {
  DWORD given = 0;
  DWORD own = 0;
  HANDLE thread = Start(&ReportOwnId, &own, &given);
  Join(thread);
  EXPECT_NE(given, 0U);
  EXPECT_EQ(own, given);
  EXPECT_NE(k().GetCurrentThreadId(), given);
}

TEST_F(Clock, EveryCallIsASchedulingPoint) {
  HANDLE event = k().CreateEventW(nullptr, TRUE, FALSE, nullptr);
  LARGE_INTEGER count{};
  HMODULE module = nullptr;
  struct Call {
    const char* name;
    std::function<void()> call;
  };
  const Call calls[] = {
      {"CreateEventW", [&] { k().CloseHandle(k().CreateEventW(nullptr, TRUE, FALSE, nullptr)); }},
      {"SetEvent", [&] { k().SetEvent(event); }},
      {"ResetEvent", [&] { k().ResetEvent(event); }},
      {"WaitForSingleObject", [&] { k().WaitForSingleObject(event, 0); }},
      {"Sleep", [&] { k().Sleep(0); }},
      {"QueryPerformanceCounter", [&] { k().QueryPerformanceCounter(&count); }},
      {"GetCurrentThreadId", [&] { k().GetCurrentThreadId(); }},
      {"GetModuleHandleExW",
       [&] {
         k().GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                reinterpret_cast<LPCWSTR>(&ReportHang), &module);
       }},
  };
  for (const Call& c : calls) {
    const int before = policy_.points;
    c.call();
    EXPECT_GT(policy_.points, before) << c.name << " passed no scheduling point";
  }
  k().CloseHandle(event);
}

namespace {

DWORD WaitForTheHost(LPVOID host) {
  SimKernel::Functions().WaitForSingleObject(static_cast<HANDLE>(host), INFINITE);
  return 0;
}

DWORD PollForEver(LPVOID) {
  for (;;) SimKernel::Functions().Sleep(100);
}

}  // namespace

TEST_F(Clock, AHangIsOneSentenceNamingEachThreadAndExitCodeFive) {
  EXPECT_EXIT(
      {
        HANDLE never = k().CreateEventW(nullptr, TRUE, FALSE, nullptr);
        HANDLE worker = Start(&WaitForTheHost, never);
        k().Sleep(30);
        k().WaitForSingleObject(worker, INFINITE);
      },
      testing::ExitedWithCode(kExitHangs),
      "^the simulation hangs at 30.0 ms, every thread waiting with no time limit: the host thread waits for the "
      "worker thread to end in WaitForSingleObject; the worker thread waits for event 1 in WaitForSingleObject\n$");
}

TEST_F(Clock, ARunPastItsLimitDoesNotEnd) {
  EXPECT_EXIT(
      {
        HANDLE worker = Start(&PollForEver, nullptr);
        scheduler_.LimitTime(250 * simtime::kNanosecondsPerMs);
        k().WaitForSingleObject(worker, INFINITE);
      },
      testing::ExitedWithCode(kExitHangs),
      "^the simulation does not end: at 250.0 ms, the latest it may end, its threads still wait: the host thread waits "
      "for the worker thread to end in WaitForSingleObject; the worker thread waits for time up to 300.0 ms in "
      "Sleep\n$");
}

namespace {

DWORD SleepFor(LPVOID ms) {
  SimKernel::Functions().Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(ms)));
  return 0;
}

}  // namespace

// A run may go on to its limit, the limit itself included: a thread whose wait ends there ends in
// time; one nanosecond earlier a limit is a run that does not end. (The two are separate tests: a
// death test forks, which ThreadSanitizer refuses once a thread has run.)
TEST_F(Clock, TheTimeLimitItselfIsStillInTime) {
  HANDLE worker = Start(&SleepFor, Timeout(250));
  scheduler_.LimitTime(250 * simtime::kNanosecondsPerMs);
  Join(worker);
  EXPECT_EQ(NowMs(), 250);
}

TEST_F(Clock, ALimitOneNanosecondShortIsARunThatDoesNotEnd) {
  EXPECT_EXIT(
      {
        HANDLE late = Start(&SleepFor, Timeout(250));
        scheduler_.LimitTime(250 * simtime::kNanosecondsPerMs - 1);
        k().WaitForSingleObject(late, INFINITE);
      },
      testing::ExitedWithCode(kExitHangs),
      "^the simulation does not end: at 250.0 ms, the latest it may end, its threads still wait: the host thread waits "
      "for the worker thread to end in WaitForSingleObject; the worker thread waits for time up to 250.0 ms in "
      "Sleep\n$");
}

// Windows sets and resets events only: through a thread's handle, or one that is closed, both
// calls fail and change nothing (the thread's end is signalled when it ends, and stays so).
TEST_F(Clock, EventCallsOnAThreadsHandleOrAClosedOneAreRefused) {
  HANDLE worker = Start(&SleepFor, Timeout(100));
  EXPECT_FALSE(k().SetEvent(worker));
  EXPECT_EQ(k().WaitForSingleObject(worker, 0), WAIT_TIMEOUT) << "setting the thread's handle ended it";
  EXPECT_EQ(k().WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  EXPECT_EQ(NowMs(), 100);
  EXPECT_FALSE(k().ResetEvent(worker));
  EXPECT_EQ(k().WaitForSingleObject(worker, 0), WAIT_OBJECT_0) << "resetting the thread's handle undid its end";
  EXPECT_TRUE(k().CloseHandle(worker));

  HANDLE closed = k().CreateEventW(nullptr, TRUE, FALSE, nullptr);
  EXPECT_TRUE(k().CloseHandle(closed));
  EXPECT_FALSE(k().SetEvent(closed));
  EXPECT_FALSE(k().ResetEvent(closed));
}
