// The DLL destroyed by its host from inside OnCommand, on the worker's own thread, by each way a host
// ends an instance; and a host that then frees the plug-in from inside the callback. Destruction must
// return at once, the worker must end without touching the instance, and the module must stay loaded
// until the worker has left its code. Prints, for each road, how long the call took and when the
// worker ended.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>

#include "fakes/fake_host.h"
#include "fakes/key_tuner.h"
#include "plugin_dll.h"
#include "remote/poll_period.h"
#include "tests/support/bounded.h"
#include "tools/request_words/names.h"

namespace {

using fakes::Bytes;
using fakes::KeyTuner;
using tools::Road;

using Way = fakes::DestructionWay;

using DeletingFn = void* (*)(void* self, unsigned int flags);

DeletingFn SlotSeventeen(void* object) { return reinterpret_cast<DeletingFn>((*static_cast<void***>(object))[17]); }

double Milliseconds(LONGLONG ticks) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(ticks) * 1000.0 / static_cast<double>(frequency.QuadPart);
}

LONGLONG Now() {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  return now.QuadPart;
}

// What the host saw inside its callback, and the worker's thread, opened there so that the test can
// wait for its end.
struct InsideCall {
  std::atomic<bool> returned{false};
  HANDLE worker = nullptr;
  LONGLONG called = 0;
  LONGLONG back = 0;
  std::size_t pollsThen = 0;
};

// Opens the calling thread (the worker) for waiting, then runs `end` and notes its times.
template <class End>
void EndFromInside(InsideCall& call, const KeyTuner& tuner, End end) {
  call.worker = OpenThread(SYNCHRONIZE, FALSE, GetCurrentThreadId());
  call.called = Now();
  end();
  call.back = Now();
  call.pollsThen = tuner.polls();
  call.returned = true;
}

// Waits for the destruction inside OnCommand to return and then for the worker to end; the time of
// the end.
LONGLONG AwaitReturnAndWorkerEnd(InsideCall& call) {
  fakes::AwaitWithin(std::chrono::seconds(5), "destruction from inside OnCommand",
                     "it waited for the worker, which is the thread that called it",
                     [&] { return call.returned.load(); });
  EXPECT_NE(nullptr, call.worker);
  if (call.worker == nullptr) return call.back;
  fakes::AwaitWithin(std::chrono::seconds(5), "the worker's end", "the worker kept running after its instance ended",
                     [&] { return WaitForSingleObject(call.worker, 0) == WAIT_OBJECT_0; });
  const LONGLONG ended = Now();
  CloseHandle(call.worker);
  return ended;
}

void PrintFigures(Road road, const char* way, const InsideCall& call, LONGLONG ended) {
  std::printf("[figures] %s, %s from inside OnCommand: returned after %.3f ms, worker ended %.3f ms after the call\n",
              tools::RoadName(road), way, Milliseconds(call.back - call.called), Milliseconds(ended - call.called));
}

// What every case must see once the worker has ended: one command, no poll after the destruction, the
// receiver switched off once (pin road), every reference back.
void ExpectEndedCleanly(const KeyTuner& tuner, const fakes::FakeHost& host, const InsideCall& call, Road road) {
  Sleep(
      3 *
      bdaext::kRemotePollPeriodMs);  // three poll periods: the keys still scripted would have reached the host by then
  EXPECT_EQ(1u, host.commands().size());
  EXPECT_EQ(call.pollsThen, tuner.polls()) << "the worker polled after its instance was destroyed";
  if (road != Road::Filter) {
    const auto control = tuner.control();
    ASSERT_EQ(2u, control.size());
    EXPECT_EQ(Bytes{1}, control[0].sent);
    EXPECT_EQ(Bytes{2}, control[1].sent);
  }
  EXPECT_TRUE(tuner.refsAtStart());
  EXPECT_TRUE(tuner.handleOpen());
}

TEST(InsideOnCommand, DestructionReturnsAtOnceOnEveryRoadByEveryWay) {
  const wine_test::Exports exports = wine_test::ExportsByOrdinal();
  ASSERT_NE(nullptr, exports.create);
  for (Road road : tools::kRoads) {
    for (Way way : fakes::kDestructionWays) {
      SCOPED_TRACE(std::string(tools::RoadName(road)) + ", " + fakes::DestructionWayName(way));
      KeyTuner tuner(road);
      fakes::FakeHost host;
      InsideCall call;
      std::atomic<void*> instance{nullptr};  // published to the worker as a host must
      host.SetReaction([&](std::size_t index) {
        if (index != 0) return;
        EndFromInside(call, tuner, [&, object = instance.load()] {
          switch (way) {
            case Way::Export:
              exports.destroy(object);
              break;
            case Way::SlotSeventeenFlagOne:
              SlotSeventeen(object)(object, 1);
              break;
            case Way::SlotSeventeenFlagZero: {
              // The memory is the host's the moment the call returns: wreck it and give it back.
              void* memory = SlotSeventeen(object)(object, 0);
              const SIZE_T size = HeapSize(GetProcessHeap(), 0, memory);
              if (size != static_cast<SIZE_T>(-1)) std::memset(memory, 0xA5, size);
              HeapFree(GetProcessHeap(), 0, memory);
              break;
            }
          }
        });
      });
      instance = exports.create(&host, nullptr, tuner.filter());
      ASSERT_NE(nullptr, instance.load());
      const LONGLONG ended = AwaitReturnAndWorkerEnd(call);
      PrintFigures(road, fakes::DestructionWayName(way), call, ended);
      ExpectEndedCleanly(tuner, host, call, road);
    }
  }
}

TEST(InsideOnCommand, FreeLibraryAfterDestructionUnloadsThePlugInOnceTheWorkerHasEnded) {
  for (Road road : tools::kRoads) {
    SCOPED_TRACE(tools::RoadName(road));
    // A reference of this case's own: the process holds no other (one case per process).
    HMODULE module = LoadLibraryA(wine_test::kDllName);
    ASSERT_NE(nullptr, module);
    const auto create = reinterpret_cast<wine_test::CreateInstanceFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "BdaExt_CreateInstance2")));
    const auto destroy = reinterpret_cast<wine_test::DestroyInstanceFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "BdaExt_DestroyInstance")));
    ASSERT_TRUE(create != nullptr && destroy != nullptr);

    KeyTuner tuner(road);
    fakes::FakeHost host;
    InsideCall call;
    bool loadedAfterFree = false;
    std::atomic<void*> instance{nullptr};
    host.SetReaction([&](std::size_t index) {
      if (index != 0) return;
      EndFromInside(call, tuner, [&] {
        destroy(instance.load());
        FreeLibrary(module);
        // The worker's own reference keeps the code it returns into.
        loadedAfterFree = GetModuleHandleA(wine_test::kDllName) != nullptr;
      });
    });
    instance = create(&host, nullptr, tuner.filter());
    ASSERT_NE(nullptr, instance.load());
    const LONGLONG ended = AwaitReturnAndWorkerEnd(call);
    PrintFigures(road, "BdaExt_DestroyInstance and FreeLibrary", call, ended);

    EXPECT_TRUE(loadedAfterFree) << "the plug-in was unloaded while its worker was still inside OnCommand";
    fakes::AwaitWithin(std::chrono::seconds(5), "the plug-in's unloading",
                       "the worker did not give back its reference on the module",
                       [] { return GetModuleHandleA(wine_test::kDllName) == nullptr; });
    ExpectEndedCleanly(tuner, host, call, road);
  }
}

}  // namespace
