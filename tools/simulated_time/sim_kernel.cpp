// The simulation's events, threads, waits and time behind the platform's signatures.
#include "tools/simulated_time/sim_kernel.h"

#include <cstdlib>
#include <string>

#include "tools/simulated_time/footprint.h"

namespace simtime {
namespace {

using footprint::Kind;

SimKernel* g_kernel = nullptr;

constexpr Nanoseconds kNanosecondsPerTick = 1000000000 / SimKernel::kCounterFrequency;

// What a new thread needs to join the simulation before it runs the plug-in's routine.
struct ThreadStart {
  SimKernel* kernel;
  int id;
  LPTHREAD_START_ROUTINE start;
  LPVOID parameter;
};

DWORD WINAPI ThreadMain(LPVOID parameter) {
  // Copied out and freed first: a FreeLibraryAndExitThread leaves this frame without unwinding it.
  const ThreadStart start = *static_cast<ThreadStart*>(parameter);
  delete static_cast<ThreadStart*>(parameter);
  start.kernel->scheduler().Enter(start.id);
  const DWORD code = start.start(start.parameter);
  start.kernel->scheduler().Finish();
  return code;
}

// The table's functions, each on the one simulation there is.
#define BDAEXT_SIM_TRAMPOLINE(result, name, parameters, arguments) \
  result WINAPI Sim##name parameters { return g_kernel->name arguments; }
BDAEXT_KERNEL_FUNCTIONS(BDAEXT_SIM_TRAMPOLINE, BDAEXT_SIM_TRAMPOLINE)
#undef BDAEXT_SIM_TRAMPOLINE

#define BDAEXT_SIM_ENTRY(result, name, parameters, arguments) &Sim##name,
const platform::KernelFunctions kSimFunctions = {BDAEXT_KERNEL_FUNCTIONS(BDAEXT_SIM_ENTRY, BDAEXT_SIM_ENTRY)};
#undef BDAEXT_SIM_ENTRY

}  // namespace

SimKernel::SimKernel(Scheduler& scheduler, const platform::KernelFunctions& own) : scheduler_(scheduler), own_(own) {
  if (g_kernel != nullptr) std::abort();  // one simulation at a time
  g_kernel = this;
}

SimKernel::~SimKernel() {
  // Each carrier has passed its simulated end; it is let finish its real one before the kernel (and
  // perhaps the process) goes, so that no thread of the simulator is still on its way out, talking to
  // the system, while the process ends (under wine, a run once ended so with exit code 1 and "wine
  // client error: write: Bad file descriptor" in place of its own code).
  for (HANDLE carrier : carriers_) {
    own_.WaitForSingleObject(carrier, kCarrierEndMs);
    own_.CloseHandle(carrier);
  }
  g_kernel = nullptr;
}

const platform::KernelFunctions& SimKernel::Functions() { return kSimFunctions; }

std::vector<std::shared_ptr<Waitable>> SimKernel::threadEnds() {
  scheduler_.Touch(footprint::Of(Kind::ThreadNumbering));
  std::lock_guard<std::mutex> lock(mutex_);
  return threadEnds_;
}

HANDLE SimKernel::Publish(std::shared_ptr<Waitable> waitable, WaitCall::Object kind, int number) {
  auto object = std::make_unique<Object>();
  object->waitable = std::move(waitable);
  object->kind = kind;
  object->number = number;
  // The object's address is the handle: unique while it is open, and never a handle of the platform's.
  HANDLE handle = object.get();
  scheduler_.Touch(footprint::Of(Kind::Handles));
  std::lock_guard<std::mutex> lock(mutex_);
  handles_.emplace(handle, std::move(object));
  return handle;
}

SimKernel::Found SimKernel::Find(HANDLE handle) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto found = handles_.find(handle);
  if (found == handles_.end()) {
    scheduler_.Touch(footprint::Of(Kind::Handles));
    return {};
  }
  scheduler_.Touch(found->second->waitable->resource);
  return {found->second->waitable, found->second->kind, found->second->number};
}

void SimKernel::Told(const WaitCall& call) {
  if (waitObserver_) waitObserver_(call);
}

HANDLE SimKernel::CreateEventW(LPSECURITY_ATTRIBUTES /*attributes*/, BOOL manualReset, BOOL initialState,
                               LPCWSTR name) {
  scheduler_.Point();
  // Named events are not part of the simulation, as they are not of the native layer.
  if (name != nullptr) return nullptr;
  // The caller holds the turn (it is back from its scheduling point): events are numbered in the
  // run's order, without a lock.
  scheduler_.Touch(footprint::Of(Kind::EventNumbering));
  const int number = ++events_;
  auto event =
      std::make_shared<Waitable>("event " + std::to_string(number), manualReset != FALSE, initialState != FALSE);
  event->resource = footprint::Of(Kind::Event, static_cast<std::uint64_t>(number));
  return Publish(std::move(event), WaitCall::Object::Event, number);
}

BOOL SimKernel::SetEvent(HANDLE event) { return ChangeEvent(event, &Scheduler::Set); }

BOOL SimKernel::ResetEvent(HANDLE event) { return ChangeEvent(event, &Scheduler::Reset); }

BOOL SimKernel::ChangeEvent(HANDLE event, void (Scheduler::*change)(const std::shared_ptr<Waitable>&)) {
  std::shared_ptr<Waitable> object = Find(event).waitable;
  // A thread's handle is no event: the platform refuses to set it too.
  if (!object || object->endOf != 0) {
    scheduler_.Point();
    return FALSE;
  }
  (scheduler_.*change)(object);
  return TRUE;
}

DWORD SimKernel::WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  const Found found = Find(handle);
  WaitCall call;
  call.object = found.kind;
  call.number = found.number;
  call.timeoutMs = milliseconds;
  if (!found.waitable) {
    scheduler_.Point();
    call.result = WAIT_FAILED;
  } else {
    const std::optional<Nanoseconds> timeout =
        milliseconds == INFINITE ? std::nullopt : std::optional<Nanoseconds>(milliseconds * kNanosecondsPerMs);
    const bool signalled =
        scheduler_.Wait(found.waitable, timeout, "in WaitForSingleObject") == Scheduler::WaitResult::Signalled;
    call.result = signalled ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
  }
  Told(call);
  return call.result;
}

HANDLE SimKernel::CreateThread(LPSECURITY_ATTRIBUTES attributes, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD creationFlags, LPDWORD threadId) {
  if (start == nullptr) {
    scheduler_.Point();
    return nullptr;
  }
  // The caller holds the turn: only it adds to threadEnds_, so reading it here needs no lock (the lock
  // is for threadEnds(), which anyone may call).
  std::string name = "worker";
  if (!threadEnds_.empty()) name += " " + std::to_string(threadEnds_.size() + 1);
  auto end = std::make_shared<Waitable>("the " + name + " thread to end", true, false);
  std::size_t threadNumber = 0;
  scheduler_.Touch(footprint::Of(Kind::ThreadNumbering));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    threadEnds_.push_back(end);
    threadNumber = threadEnds_.size();
  }
  const int id = scheduler_.Add(name, end);
  auto* begin = new ThreadStart{this, id, start, parameter};
  DWORD realId = 0;
  HANDLE real = own_.CreateThread(attributes, stackSize, &ThreadMain, begin, creationFlags, &realId);
  if (real == nullptr) {
    delete begin;
    scheduler_.Abandon(id);
    if (threadId != nullptr) *threadId = 0;
    scheduler_.Point();
    return nullptr;
  }
  // The real thread is only the simulated one's carrier: its end is the simulation's to signal, and
  // the carrier's own end is waited for when the kernel goes.
  {
    std::lock_guard<std::mutex> lock(mutex_);
    carriers_.push_back(real);
  }
  // Written before the thread can run, as the platform does.
  if (threadId != nullptr) *threadId = static_cast<DWORD>(id);
  HANDLE handle = Publish(std::move(end), WaitCall::Object::Thread, static_cast<int>(threadNumber));
  scheduler_.Point();
  return handle;
}

BOOL SimKernel::CloseHandle(HANDLE handle) {
  std::unique_ptr<Object> closed;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto found = handles_.find(handle);
    if (found != handles_.end()) {
      closed = std::move(found->second);
      handles_.erase(found);
    }
  }
  scheduler_.Touch(footprint::Of(Kind::Handles));
  if (!closed) return own_.CloseHandle(handle);
  scheduler_.Touch(closed->waitable->resource);
  scheduler_.Point();
  return TRUE;
}

DWORD SimKernel::GetCurrentThreadId() {
  const int id = scheduler_.Current();
  if (id == 0) return own_.GetCurrentThreadId();
  scheduler_.Point();
  return static_cast<DWORD>(id);
}

void SimKernel::Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    scheduler_.Point();
  } else {
    const std::optional<Nanoseconds> timeout =
        milliseconds == INFINITE ? std::nullopt : std::optional<Nanoseconds>(milliseconds * kNanosecondsPerMs);
    scheduler_.Wait(nullptr, timeout, "in Sleep");
  }
  WaitCall call;
  call.sleep = true;
  call.timeoutMs = milliseconds;
  Told(call);
}

BOOL SimKernel::QueryPerformanceCounter(LARGE_INTEGER* count) {
  scheduler_.Point();
  if (count == nullptr) return FALSE;
  count->QuadPart = scheduler_.Now() / kNanosecondsPerTick;
  return TRUE;
}

BOOL SimKernel::QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
  if (frequency == nullptr) return FALSE;
  frequency->QuadPart = kCounterFrequency;
  return TRUE;
}

BOOL SimKernel::GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module) {
  scheduler_.Point();
  scheduler_.Touch(footprint::Of(Kind::Module));
  return own_.GetModuleHandleExW(flags, moduleName, module);
}

void SimKernel::FreeLibraryAndExitThread(HMODULE module, DWORD exitCode) {
  // The thread's end, for whoever waits on it, comes before its real end: from here on it runs no
  // more of the plug-in's code, only the platform's FreeLibrary and exit. Once it has ended, the host
  // may end the simulation, this kernel with it: nothing of it is read after Finish.
  const auto exit = own_.FreeLibraryAndExitThread;
  scheduler_.Touch(footprint::Of(Kind::Module));
  scheduler_.Finish();
  exit(module, exitCode);
}

}  // namespace simtime
