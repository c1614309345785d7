// The Windows tools' crash report: an unhandled-exception filter that names the exception and the
// module it happened in with the offset into it (a crash report's "BdaExtOrlisk.dll+0x1234" becomes a
// source line with the DLL's .debug file), after what the tool still holds for its output (the sentence
// writes out the standard output's block before it), and ends the process at once.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "tools/command_line/exit_codes.h"
#include "tools/command_line/process_end.h"
#include "tools/crash_report/crash_report.h"
#include "tools/system_text/terminal_text.h"
#include "tools/system_text/wide_text.h"

namespace crash_report {
namespace {

char g_lead[1024] = "the program crashed";
char g_tail[1024] = "";
void (*g_flush)() = nullptr;

void Keep(char (&buffer)[1024], const std::string& text) {
  const std::size_t length = std::min(text.size(), sizeof(buffer) - 1);
  std::memcpy(buffer, text.data(), length);
  buffer[length] = '\0';
}

LONG WINAPI OnCrash(EXCEPTION_POINTERS* exception) {
  if (g_flush != nullptr) g_flush();
  const EXCEPTION_RECORD& record = *exception->ExceptionRecord;
  wchar_t module[MAX_PATH] = L"an unknown module";
  HMODULE owner = nullptr;
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(record.ExceptionAddress);
  if (GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                         static_cast<LPCWSTR>(record.ExceptionAddress), &owner) != FALSE &&
      GetModuleFileNameW(owner, module, MAX_PATH) != 0) {
    offset -= reinterpret_cast<std::uintptr_t>(owner);
  }
  // Shown as the tools show every sentence: a module's folder in any script reads in a console too.
  char sentence[3 * 1024];
  std::snprintf(sentence, sizeof(sentence), "%s: exception 0x%08lX at %s+0x%llX%s", g_lead,
                static_cast<unsigned long>(record.ExceptionCode), tools::Narrow(module).c_str(),
                static_cast<unsigned long long>(offset), g_tail);
  tools::WriteLine(stderr, sentence);
  tools::EndProcess(tools::kExitFaulty, tools::Leaving::AtOnce);
}

}  // namespace

void Set(const std::string& lead, const std::string& tail) {
  static const bool installed = [] {
    SetUnhandledExceptionFilter(&OnCrash);
    return true;
  }();
  (void)installed;
  Keep(g_lead, lead.empty() ? std::string("the program crashed") : lead);
  Keep(g_tail, tail);
}

void SetFlush(void (*flush)()) { g_flush = flush; }

}  // namespace crash_report
