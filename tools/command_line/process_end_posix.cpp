// The native build's end at once: from a signal handler (the crash report) or the interrupts' thread,
// so nothing but calls a signal handler may make.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

namespace tools {

[[noreturn]] void EndProcessAtOnce(int code, int signal) {
  if (signal != 0) {
    struct sigaction ending {};
    ending.sa_handler = SIG_DFL;
    sigaction(signal, &ending, nullptr);
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, signal);
    pthread_sigmask(SIG_UNBLOCK, &one, nullptr);
    raise(signal);
  }
  _exit(code);
}

}  // namespace tools
