// The call recorder of scripts/call-walk, linked only into the instrumented build (BDAEXT_CALL_WALK):
// every entry into and exit from a function compiled with -finstrument-functions, on every thread, in
// the one order they happened, and each thread's start on the thread that started it, so that the walk
// can follow a flow into the threads it starts. Nothing is recorded unless BDAEXT_CALL_WALK_OUT names
// the file to write; the file is written when the process ends normally (a run that hangs or crashes
// leaves none, and the walk says so).
//
// The file's lines: "E thread offset" (entered), "X thread offset" (left), "S thread child" (the thread
// started the thread numbered child), then "M path" (the module whose offsets they are). Thread 1 is
// the first to enter a function (the process's own, in static initialisation), the others are
// numbered as they are started.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <vector>

#define CALL_WALK_UNTRACED __attribute__((no_instrument_function))

namespace {

enum class Kind : std::uint8_t { Enter, Exit, Start };

struct Record {
  Kind kind;
  std::uint32_t thread;
  std::uintptr_t value;  // the function's address, or the started thread's number
};

// Constructed on first use: instrumented static initialisers of other files may run before this
// file's.
struct Log {
  std::mutex mutex;
  std::vector<Record> records;
  const char* out = std::getenv("BDAEXT_CALL_WALK_OUT");
};

CALL_WALK_UNTRACED Log& TheLog() {
  static Log* log = new Log;  // never destroyed: threads may still leave functions while the process ends
  return *log;
}

std::atomic<std::uint32_t> g_threads{0};
thread_local std::uint32_t t_thread = 0;

CALL_WALK_UNTRACED std::uint32_t ThisThread() {
  if (t_thread == 0) t_thread = ++g_threads;
  return t_thread;
}

CALL_WALK_UNTRACED void Add(Kind kind, std::uintptr_t value) {
  Log& log = TheLog();
  if (log.out == nullptr) return;
  const std::uint32_t thread = ThisThread();
  std::lock_guard<std::mutex> lock(log.mutex);
  log.records.push_back({kind, thread, value});
}

struct Started {
  void* (*routine)(void*);
  void* argument;
  std::uint32_t thread;
};

CALL_WALK_UNTRACED void* StartedThread(void* argument) {
  Started started = *static_cast<Started*>(argument);
  delete static_cast<Started*>(argument);
  t_thread = started.thread;
  return started.routine(started.argument);
}

CALL_WALK_UNTRACED void Write() {
  Log& log = TheLog();
  if (log.out == nullptr) return;
  std::lock_guard<std::mutex> lock(log.mutex);
  // The offsets are the executable's: the native simulator links the plug-in and the tools in.
  Dl_info self{};
  if (dladdr(reinterpret_cast<void*>(&Write), &self) == 0 || self.dli_fname == nullptr) {
    std::fprintf(stderr, "call recorder: cannot find its own module\n");
    return;
  }
  const auto base = reinterpret_cast<std::uintptr_t>(self.dli_fbase);
  std::FILE* file = std::fopen(log.out, "w");
  if (file == nullptr) {
    std::perror(log.out);
    return;
  }
  static const char kKinds[] = {'E', 'X', 'S'};
  bool written = true;
  for (const Record& record : log.records) {
    const std::uintptr_t value = record.kind == Kind::Start ? record.value : record.value - base;
    written = written && std::fprintf(file, "%c %u %llx\n", kKinds[static_cast<int>(record.kind)], record.thread,
                                      static_cast<unsigned long long>(value)) > 0;
  }
  written = written && std::fprintf(file, "M %s\n", self.dli_fname) > 0;
  written = std::fclose(file) == 0 && written;
  // A record cut short is no record: the walk finds none and says the run was not recorded.
  if (!written) {
    std::perror(log.out);
    std::remove(log.out);
  }
}

__attribute__((constructor)) CALL_WALK_UNTRACED void WriteAtExit() { std::atexit(&Write); }

}  // namespace

extern "C" {

CALL_WALK_UNTRACED void __cyg_profile_func_enter(void* function, void* /*callSite*/) {
  Add(Kind::Enter, reinterpret_cast<std::uintptr_t>(function));
}

CALL_WALK_UNTRACED void __cyg_profile_func_exit(void* function, void* /*callSite*/) {
  Add(Kind::Exit, reinterpret_cast<std::uintptr_t>(function));
}

// Every thread of the process starts here (std::thread included): the start is recorded on the
// starting thread, and the new one takes its number before it runs anything.
CALL_WALK_UNTRACED int pthread_create(pthread_t* thread, const pthread_attr_t* attributes, void* (*routine)(void*),
                                      void* argument) {
  using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
  static const auto create = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
  ThisThread();  // numbered before the thread it starts
  const std::uint32_t number = ++g_threads;
  Add(Kind::Start, number);
  auto* started = new Started{routine, argument, number};
  const int result = create(thread, attributes, &StartedThread, started);
  if (result != 0) delete started;
  return result;
}
}
