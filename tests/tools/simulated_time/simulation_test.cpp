// One run's simulated time (tools/simulated_time/simulation.h) as the host meets it: it sleeps until an
// action's time, and at the end of the run the plug-in's threads may go on for the given time after
// the host's last action, no further, or the run is one that does not end, told in one sentence with
// exit code 5.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/simulated_time/simulation.h"

namespace {

using simtime::Simulation;

constexpr int kExitHangs = 5;

void ReportHang(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  std::_Exit(kExitHangs);
}

DWORD SleepFor(LPVOID ms) {
  Simulation::Functions().Sleep(static_cast<DWORD>(reinterpret_cast<std::uintptr_t>(ms)));
  return 0;
}

// The host's last action at 1000 ms, then a thread of the plug-in's that sleeps `ms` and the wait
// for it at the end of the run, which may last 1000 ms.
double EndAfter(DWORD ms) {
  Simulation simulation(simtime::DefaultPolicy(), &ReportHang, native::OwnKernelFunctions());
  simulation.SleepUntilMs(1000);
  const HANDLE thread = Simulation::Functions().CreateThread(
      nullptr, 0, &SleepFor, reinterpret_cast<LPVOID>(static_cast<std::uintptr_t>(ms)), 0, nullptr);
  simulation.AwaitPluginThreads(1000);
  Simulation::Functions().CloseHandle(thread);
  return simulation.NowMs();
}

TEST(Simulation, ThePluginsThreadsMayGoOnForTheLimitAfterTheHostsLastAction) { EXPECT_EQ(EndAfter(1000), 2000); }

// (A test of its own: a death test forks, which ThreadSanitizer refuses once a thread has run.)
TEST(Simulation, AThreadStillWaitingPastTheLimitIsARunThatDoesNotEnd) {
  EXPECT_EXIT(EndAfter(1001), testing::ExitedWithCode(kExitHangs),
              "^the simulation does not end: at 2000.0 ms, the latest it may end, its threads still wait: the host "
              "thread waits for the worker thread to end at the end of the run; the worker thread waits for time up "
              "to 2001.0 ms in Sleep\n$");
}

}  // namespace
