// What a host may do from inside OnCommand, on the plug-in's worker thread: destroy the instance by
// each of its three ways (the export, slot 17 with flag 1, slot 17 with flag 0 and the memory freed
// by the host), send DiSEqC, or take its time while another thread destroys the instance. And the
// worker's reference on the plug-in's module, taken when it starts and given back as its last act.
#include <gtest/gtest.h>
#include <platform/native_hooks.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "device/property_sets.h"
#include "fakes/fake_host.h"
#include "fakes/key_tuner.h"
#include "fakes/native/tuners.h"
#include "plugin/exports.h"
#include "plugin/ext_api_orlisk.h"
#include "remote/poll_period.h"
#include "tests/support/destroy.h"
#include "tests/support/sleep_recorder.h"
#include "tools/request_words/names.h"

namespace {

using fakes::Bytes;
using fakes::ReceivedRequest;
using tools::Road;
using Clock = std::chrono::steady_clock;
using fakes::KeyTuner;
using fakes::kLiveKey;

// The worker has ended and given its module reference back.
void AwaitWorkerEnd() {
  fakes::AwaitWithin(std::chrono::seconds(5), "the worker's end", "the worker kept running after its instance ended",
                     [] { return native::RunningThreadCount() == 0 && native::ModuleReferenceCount() == 0; });
}

using Way = fakes::DestructionWay;

// Ends `instance` the way a host does; with flag 0 the memory is the host's at once, so it is
// scribbled over and freed right away: a worker that still read it would fail under the sanitizers,
// or meet a wrecked table and event handle without them.
void DestroyAsHost(Way way, bdaext::IBdaExtInterface* instance) {
  switch (way) {
    case Way::Export:
      BdaExt_DestroyInstance(instance);
      break;
    case Way::SlotSeventeenFlagOne:
      instance->ScalarDeletingDestructor(bdaext::kDestroyAndFree);
      break;
    case Way::SlotSeventeenFlagZero: {
      void* memory = instance->ScalarDeletingDestructor(0);
      std::memset(memory, 0xA5, sizeof(bdaext::CExtApiOrlisk));
      ::operator delete(memory);
      break;
    }
  }
}

TEST(InsideOnCommand, DestructionReturnsAtOnceAndTheWorkerLeavesWithoutTouchingTheInstance) {
  for (Road road : tools::kRoads) {
    for (Way way : fakes::kDestructionWays) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ", " + fakes::DestructionWayName(way));
      KeyTuner tuner(road);
      const int handlesAtStart = native::OpenHandleCount();  // the filter road's device handle included
      fakes::FakeHost host;
      // Published to the worker as a host must share anything between its threads.
      std::atomic<bdaext::IBdaExtInterface*> instance{nullptr};
      std::atomic<bool> returned{false};
      std::size_t pollsAtDestruction = 0;
      std::size_t controlAtDestruction = 0;
      host.SetReaction([&](std::size_t index) {
        if (index != 0) return;
        DestroyAsHost(way, instance.load());
        // What the driver had seen when the call returned.
        pollsAtDestruction = tuner.polls();
        controlAtDestruction = tuner.control().size();
        returned = true;
      });
      instance = BdaExt_CreateInstance2(&host, nullptr, tuner.filter());
      ASSERT_NE(nullptr, instance.load());
      fakes::AwaitWithin(std::chrono::seconds(5), "destruction from inside OnCommand",
                         "it waited for the worker, which is the thread that called it",
                         [&] { return returned.load(); });
      AwaitWorkerEnd();
      // Three more poll periods: the keys still scripted would have reached the host by then.
      std::this_thread::sleep_for(3 * std::chrono::milliseconds(bdaext::kRemotePollPeriodMs));

      EXPECT_EQ(1u, host.commands().size());
      EXPECT_EQ(pollsAtDestruction, tuner.polls()) << "the worker polled after its instance was destroyed";
      if (road != Road::Filter) {
        // Destruction switched the receiver off itself, once, and the worker did not do it again.
        ASSERT_EQ(2u, controlAtDestruction);
        const std::vector<ReceivedRequest> control = tuner.control();
        ASSERT_EQ(2u, control.size());
        EXPECT_EQ(Bytes{2}, control[1].sent);
        EXPECT_EQ(Bytes{2}, control[1].instance);
        EXPECT_TRUE(control[1].set == tools::RoadSet(road));
        EXPECT_EQ(host.commands()[0].thread, control[1].thread);
      }
      EXPECT_TRUE(tuner.refsAtStart());
      EXPECT_TRUE(tuner.handleOpen());
      EXPECT_EQ(handlesAtStart, native::OpenHandleCount());
    }
  }
}

TEST(InsideOnCommand, SendDiSEqCKeepsItsCountAndPause) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  tuner.propertySet.ScriptRemote({fakes::RemoteReport{S_OK, kLiveKey}, fakes::RemoteReport{S_OK, kLiveKey}});
  fakes::FakeHost host;
  fakes::SleepRecorder sleeps;
  std::atomic<bdaext::IBdaExtInterface*> instance{nullptr};
  bool sent = false;
  bdaext::DiSEqCCommand command{};
  host.SetReaction([&](std::size_t index) {
    if (index != 0) return;
    const std::uint8_t message[] = {0xE0, 0x10, 0x38, 0xF0};
    std::memcpy(command.message, message, sizeof(message));
    command.length = sizeof(message);
    command.count = 3;
    command.pauseMs = 20;
    sent = instance.load()->SendDiSEqC(&command);
  });
  instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance.load());
  ASSERT_TRUE(host.WaitForCommands(2, std::chrono::seconds(5))) << "the worker stopped after SendDiSEqC";
  fakes::DestroyWithinBound(instance.load());

  EXPECT_TRUE(sent);
  EXPECT_EQ(0xE1, command.message[0]);
  const auto transmissions = tuner.propertySet.requests(tools::DriverRequest::Kind::Set, bdaext::TUNEREXT_DISEQC);
  ASSERT_EQ(3u, transmissions.size());
  for (const ReceivedRequest& transmission : transmissions) EXPECT_EQ(host.commands()[0].thread, transmission.thread);
  // Two pauses of 20 ms between the three, on the worker's thread.
  std::vector<DWORD> asked;
  for (const fakes::SleepCall& call : sleeps.calls()) {
    if (call.thread == host.commands()[0].thread) asked.push_back(call.asked);
  }
  ASSERT_GE(asked.size(), 2u);
  EXPECT_EQ(20u, asked[0]);
  std::size_t pauses = 0;
  for (DWORD ms : asked) pauses += ms == 20 ? 1 : 0;
  EXPECT_EQ(2u, pauses);
  EXPECT_TRUE(tuner.refsAtStart());
}

TEST(InsideOnCommand, DestructionFromAnotherThreadWaitsForTheCallbackAndNoCommandFollows) {
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    KeyTuner tuner(road);
    fakes::FakeHost host;
    std::mutex mutex;
    std::condition_variable changed;
    bool inside = false;
    bool release = false;
    host.SetReaction([&](std::size_t index) {
      if (index != 0) return;
      std::unique_lock<std::mutex> lock(mutex);
      inside = true;
      changed.notify_all();
      changed.wait(lock, [&] { return release; });
    });
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.filter());
    ASSERT_NE(nullptr, instance);
    {
      std::unique_lock<std::mutex> lock(mutex);
      ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(5), [&] { return inside; }));
    }

    std::atomic<bool> destroyed{false};
    std::thread destroyer([&] {
      BdaExt_DestroyInstance(instance);
      destroyed = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(destroyed.load()) << "destruction returned while OnCommand was still running";
    {
      std::lock_guard<std::mutex> lock(mutex);
      release = true;
    }
    changed.notify_all();
    fakes::AwaitWithin(std::chrono::seconds(5), "destruction from another thread",
                       "the worker never saw the stop event after OnCommand returned",
                       [&] { return destroyed.load(); });
    destroyer.join();

    const std::vector<fakes::HostCommand> commands = host.commands();
    ASSERT_EQ(1u, commands.size());
    for (Clock::time_point poll : tuner.pollTimes()) EXPECT_LT(poll, commands[0].returned);
    if (road != Road::Filter) {
      const std::vector<ReceivedRequest> control = tuner.control();
      ASSERT_EQ(2u, control.size());
      EXPECT_EQ(Bytes{2}, control[1].sent);
      EXPECT_GT(control[1].at, commands[0].returned);  // by the worker, on its way out
    }
    EXPECT_EQ(0, native::RunningThreadCount());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST(WorkerModuleReference, TakenWhileTheWorkerRunsAndGivenBackAtItsEnd) {
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    KeyTuner tuner(road);
    fakes::FakeHost host;
    EXPECT_EQ(0, native::ModuleReferenceCount());
    bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, tuner.filter());
    ASSERT_NE(nullptr, instance);
    ASSERT_TRUE(host.WaitForCommands(1, std::chrono::seconds(5)));
    EXPECT_EQ(1, native::ModuleReferenceCount());
    fakes::DestroyWithinBound(instance);
    // Destruction waited for the worker, whose last act gave the reference back.
    EXPECT_EQ(0, native::ModuleReferenceCount());
    EXPECT_TRUE(tuner.refsAtStart());
  }
}

TEST(WorkerModuleReference, GivenBackByAWorkerThatEndsEarly) {
  fakes::PinTuner tuner(bdaext::KSPROPSETID_TunerExtA);
  tuner.propertySet.SetResultFor(bdaext::TUNEREXT_REMOTE_CONTROL, E_FAIL);  // the receiver will not start
  fakes::FakeHost host;
  bdaext::IBdaExtInterface* instance = BdaExt_CreateInstance2(&host, nullptr, &tuner.filter);
  ASSERT_NE(nullptr, instance);
  AwaitWorkerEnd();
  fakes::DestroyWithinBound(instance);
  EXPECT_EQ(0, native::ModuleReferenceCount());
  EXPECT_TRUE(tuner.refsAtStart());
}

}  // namespace
