// What each step of a simulation touches (tools/simulated_time/footprint.h), as the explorer of every
// order is told it: each event its own resource, a thread's first step after the one that started it,
// the jump to a deadline on every thread's reading of the clock, and the step after a wait on what
// woke it. A footprint left out lets the explorer take two dependent steps for independent.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "tools/simulated_time/footprint.h"
#include "tools/simulated_time/scheduler.h"
#include "tools/simulated_time/sim_kernel.h"

namespace {

using simtime::Resource;
using simtime::footprint::Kind;
using simtime::footprint::Of;

// The default order, keeping each step's thread and what it touched.
class FootprintPolicy final : public simtime::SchedulePolicy {
 public:
  struct Step {
    int thread = 0;
    std::vector<Resource> touched;
    bool Touched(Resource resource) const {
      return std::find(touched.begin(), touched.end(), resource) != touched.end();
    }
  };
  int Pick(const std::vector<int>& runnable, int current) override {
    const int chosen = simtime::RunUntilBlockedPolicy().Pick(runnable, current);
    steps.push_back(Step{chosen, {}});
    return chosen;
  }
  void Touch(Resource resource) override { steps.back().touched.push_back(resource); }
  std::vector<Step> steps{Step{1, {}}};
};

void ReportHang(const std::string& sentence) {
  std::fprintf(stderr, "%s\n", sentence.c_str());
  std::_Exit(5);
}

class Footprints : public testing::Test {
 protected:
  Footprints() : scheduler_(policy_, &ReportHang) {
    scheduler_.Adopt("host");
    kernel_ = std::make_unique<simtime::SimKernel>(scheduler_, native::OwnKernelFunctions());
  }
  ~Footprints() override { kernel_.reset(); }
  const platform::KernelFunctions& k() const { return simtime::SimKernel::Functions(); }
  // The steps of `thread` that touched `resource`.
  int StepsTouching(int thread, Resource resource) const {
    return static_cast<int>(std::count_if(policy_.steps.begin(), policy_.steps.end(), [&](const auto& step) {
      return step.thread == thread && step.Touched(resource);
    }));
  }

  FootprintPolicy policy_;
  simtime::Scheduler scheduler_;
  std::unique_ptr<simtime::SimKernel> kernel_;
};

TEST_F(Footprints, EachEventIsItsOwnResource) {
  HANDLE first = k().CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE second = k().CreateEventW(nullptr, TRUE, FALSE, nullptr);
  const std::size_t before = policy_.steps.size();
  k().SetEvent(second);
  // The step that set the second event touched it, and not the first.
  const FootprintPolicy::Step& set = policy_.steps[before - 1];
  EXPECT_TRUE(set.Touched(Of(Kind::Event, 2)));
  EXPECT_FALSE(set.Touched(Of(Kind::Event, 1)));
  k().CloseHandle(first);
  k().CloseHandle(second);
}

DWORD WINAPI SleepFifty(LPVOID) {
  simtime::SimKernel::Functions().Sleep(50);
  return 0;
}

TEST_F(Footprints, AThreadFollowsItsStartAndTheJumpFollowsEveryReadingOfTheClock) {
  HANDLE worker = k().CreateThread(nullptr, 0, &SleepFifty, nullptr, 0, nullptr);
  k().Sleep(100);
  // The host's step that started it, and the worker's first (once the host slept), touch the worker's
  // life.
  EXPECT_GE(StepsTouching(1, Of(Kind::Thread, 2)), 1);
  ASSERT_GE(policy_.steps.size(), 3U);
  const auto first =
      std::find_if(policy_.steps.begin(), policy_.steps.end(), [](const auto& step) { return step.thread == 2; });
  ASSERT_NE(first, policy_.steps.end());
  EXPECT_TRUE(first->Touched(Of(Kind::Thread, 2)));
  // Each deadline read its thread's clock; the jump to the worker's (in the host's step, the last to
  // block) touched both threads' readings, and each thread's step after its sleep its own.
  bool jumped = false;
  for (const auto& step : policy_.steps) {
    jumped = jumped || (step.Touched(Of(Kind::ClockRead, 1)) && step.Touched(Of(Kind::ClockRead, 2)));
  }
  EXPECT_TRUE(jumped);
  EXPECT_GE(StepsTouching(2, Of(Kind::ClockRead, 2)), 2);
  EXPECT_EQ(k().WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  k().CloseHandle(worker);
}

DWORD WINAPI SetTheEvent(LPVOID event) {
  simtime::SimKernel::Functions().SetEvent(static_cast<HANDLE>(event));
  return 0;
}

TEST_F(Footprints, TheStepAfterAWaitTouchesWhatWokeIt) {
  HANDLE event = k().CreateEventW(nullptr, FALSE, FALSE, nullptr);
  HANDLE worker = k().CreateThread(nullptr, 0, &SetTheEvent, event, 0, nullptr);
  const std::size_t before = policy_.steps.size();
  EXPECT_EQ(k().WaitForSingleObject(event, INFINITE), WAIT_OBJECT_0);
  // The host's first step after its wait (the one the worker's setting of the event woke) touched it.
  auto woken = std::find_if(policy_.steps.begin() + static_cast<std::ptrdiff_t>(before), policy_.steps.end(),
                            [](const auto& step) { return step.thread == 1; });
  ASSERT_NE(woken, policy_.steps.end());
  EXPECT_TRUE(woken->Touched(Of(Kind::Event, 1)));
  EXPECT_EQ(k().WaitForSingleObject(worker, INFINITE), WAIT_OBJECT_0);
  k().CloseHandle(worker);
  k().CloseHandle(event);
}

}  // namespace
