// The native tools' crash report: a signal handler that writes the sentence with nothing but
// write(2) (a signal handler may call little else) and ends the process at once with kExitFaulty. Under
// AddressSanitizer its own report ends the process instead, through the death callback, with the
// sentence after it.
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/crash_report/crash_report.h"

extern "C" void __sanitizer_set_death_callback(void (*callback)(void)) __attribute__((weak));

namespace crash_report {
namespace {

char g_lead[1024] = "the program crashed";
char g_tail[1024] = "";

void Keep(char (&buffer)[1024], const std::string& text) {
  const std::size_t length = std::min(text.size(), sizeof(buffer) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

void Write(const char* text) {
  ssize_t written = write(STDERR_FILENO, text, std::strlen(text));
  (void)written;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGSEGV:
      return "SIGSEGV";
    case SIGBUS:
      return "SIGBUS";
    case SIGILL:
      return "SIGILL";
    case SIGFPE:
      return "SIGFPE";
    case SIGABRT:
      return "SIGABRT";
    default:
      return "a signal";
  }
}

void Report(const char* where) {
  Write(g_lead);
  Write(where);
  Write(g_tail);
  Write("\n");
}

void OnCrash(int signal) {
  Write(g_lead);
  Write(": ");
  Write(SignalName(signal));
  Write(g_tail);
  Write("\n");
  tools::EndProcess(tools::kExitFaulty, tools::Leaving::AtOnce);
}

void OnSanitizerDeath() { Report(" (the sanitizer's report above)"); }

}  // namespace

void Set(const std::string& lead, const std::string& tail) {
  static const bool installed = [] {
    for (int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
      struct sigaction action {};
      action.sa_handler = &OnCrash;
      sigemptyset(&action.sa_mask);
      // The handler runs on the stack the crash left; SA_RESETHAND keeps a second crash from looping.
      action.sa_flags = SA_RESETHAND;
      sigaction(signal, &action, nullptr);
    }
    if (__sanitizer_set_death_callback != nullptr) __sanitizer_set_death_callback(&OnSanitizerDeath);
    return true;
  }();
  (void)installed;
  Keep(g_lead, lead.empty() ? std::string("the program crashed") : lead);
  Keep(g_tail, tail);
}

// Nothing of the tool's runs in a signal handler.
void SetFlush(void (* /*flush*/)()) {}

}  // namespace crash_report
