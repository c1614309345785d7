// The platform's thread, event, wait and time functions on the simulation's scheduler and clock, with
// the platform's signatures (platform::KernelFunctions), for a plug-in run in simulated time. Events
// and thread handles are the simulation's own; each call is a scheduling point. A thread the plug-in
// starts is a real thread (made by the platform's own CreateThread) that runs only in its turn. Other
// handles, and the module functions, go on to the platform's own functions.
#pragma once

#include <platform/kernel_functions.h>
#include <platform/platform.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "tools/simulated_time/scheduler.h"

namespace simtime {

// A wait or sleep the plug-in asked for, as it ended, told on the thread that asked.
struct WaitCall {
  bool sleep = false;  // Sleep; else WaitForSingleObject
  // What a WaitForSingleObject waited for: an event or thread of the simulation, by its number in the
  // order made (from 1), or a handle that is not the simulation's.
  enum class Object { Event, Thread, Other };
  Object object = Object::Other;
  int number = 0;
  DWORD timeoutMs = 0;
  DWORD result = WAIT_TIMEOUT;  // WaitForSingleObject's
};

class SimKernel {
 public:
  using WaitObserver = std::function<void(const WaitCall& call)>;

  // `own`: the platform's functions, which the simulation's call on for real threads and for what is
  // not its own. Only one SimKernel may exist at a time: the table's functions reach it through a
  // global.
  SimKernel(Scheduler& scheduler, const platform::KernelFunctions& own);
  SimKernel(const SimKernel&) = delete;
  SimKernel& operator=(const SimKernel&) = delete;
  ~SimKernel();

  // The functions to put in the platform's place.
  static const platform::KernelFunctions& Functions();
  // The performance counter's frequency in the simulation: 100 ns ticks, as on most machines.
  static constexpr std::int64_t kCounterFrequency = 10000000;

  Scheduler& scheduler() { return scheduler_; }
  // The end of each thread the plug-in started, in the order started.
  std::vector<std::shared_ptr<Waitable>> threadEnds();
  const platform::KernelFunctions& own() const { return own_; }
  // From now on each wait and sleep is told to `observer` once it has ended (null: to nobody), on the
  // thread that waited, which holds the turn: the observer needs no lock. The caller holds the turn.
  void ObserveWaits(WaitObserver observer) { waitObserver_ = std::move(observer); }

  // The platform functions, for the table (static trampolines call these). Each but
  // QueryPerformanceFrequency is a scheduling point, called by a thread of the simulation in its
  // turn: the caller holds the turn.
#define BDAEXT_SIM_MEMBER(result, name, parameters, arguments) result name parameters;
  BDAEXT_KERNEL_FUNCTIONS(BDAEXT_SIM_MEMBER, BDAEXT_SIM_MEMBER)
#undef BDAEXT_SIM_MEMBER

 private:
  struct Object {
    std::shared_ptr<Waitable> waitable;
    WaitCall::Object kind = WaitCall::Object::Event;
    int number = 0;
  };
  struct Found {
    std::shared_ptr<Waitable> waitable;
    WaitCall::Object kind = WaitCall::Object::Other;
    int number = 0;
  };
  Found Find(HANDLE handle);
  void Told(const WaitCall& call);
  BOOL ChangeEvent(HANDLE event, void (Scheduler::*change)(const std::shared_ptr<Waitable>&));
  HANDLE Publish(std::shared_ptr<Waitable> waitable, WaitCall::Object kind, int number);

  Scheduler& scheduler_;
  platform::KernelFunctions own_;
  std::mutex mutex_;
  std::map<HANDLE, std::unique_ptr<Object>> handles_;
  std::vector<std::shared_ptr<Waitable>> threadEnds_;
  std::vector<HANDLE> carriers_;  // the real threads that carry the simulated ones
  // How long the kernel's end waits for a carrier that has passed its simulated end to be gone.
  static constexpr DWORD kCarrierEndMs = 5000;
  int events_ = 0;
  WaitObserver waitObserver_;
};

}  // namespace simtime
