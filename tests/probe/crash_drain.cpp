// The probe's output when the plug-in crashes with trace lines still queued: over a slow console (each
// line takes 20 ms to write), ten lines are queued and the crashing plug-in is asked for its record.
// The crash's report waits for the queue (probe_output::CrashDrain, as bdaext-probe sets it up), so that the
// ten lines come out whole and in order before the crash's sentence. Run without arguments it runs
// itself as that child, its stdout and stderr into one pipe as a user's 2>&1, and checks what came
// out; exit 0 when it is so.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tools/command_line/exit_codes.h"
#include "tools/crash_report/crash_report.h"
#include "tools/probe_output/output_writer.h"
#include "tools/system_text/standard_output.h"
#include "tools/system_text/terminal_text.h"

namespace {

constexpr int kLines = 10;
constexpr const char* kLead = "bdaext-probe: the program crashed";

std::string Line(int i) { return "line " + std::to_string(i) + " of " + std::to_string(kLines); }

[[noreturn]] void Child() {
  tools::PrepareStandardStreams();
  crash_report::Set(kLead);
  probe_output::OutputWriter output(
      [](const std::string& line) {
        Sleep(20);
        tools::WriteLine(stdout, line);
      },
      [] { tools::FlushStandardOutput(); });
  const probe_output::CrashDrain drained(output);
  for (int i = 1; i <= kLines; ++i) output.Queue(Line(i));
  const HMODULE plugin = LoadLibraryW(L"crashing-plugin.dll");
  const FARPROC offlineInfo = plugin != nullptr ? GetProcAddress(plugin, "BdaExt_GetOfflineInfo") : nullptr;
  if (offlineInfo == nullptr) {
    std::fprintf(stderr, "crashing-plugin.dll cannot be loaded beside this program\n");
    ExitProcess(100);
  }
  unsigned char record[64] = {};
  reinterpret_cast<bool (*)(void*, void*)>(reinterpret_cast<void*>(offlineInfo))(nullptr, record);
  std::fprintf(stderr, "the crashing plug-in did not crash\n");
  ExitProcess(101);
}

// The child's exit code and what it wrote on both streams, line ends as Linux's.
DWORD RunChild(std::string& output) {
  SECURITY_ATTRIBUTES inherited{sizeof(inherited), nullptr, TRUE};
  HANDLE read = nullptr;
  HANDLE write = nullptr;
  if (CreatePipe(&read, &write, &inherited, 0) == FALSE) return 102;
  SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  wchar_t program[MAX_PATH];
  GetModuleFileNameW(nullptr, program, MAX_PATH);
  std::wstring commandLine = L"\"" + std::wstring(program) + L"\" child";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = write;
  startup.hStdError = write;
  PROCESS_INFORMATION process{};
  const bool started = CreateProcessW(program, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                      &startup, &process) != FALSE;
  CloseHandle(write);
  if (!started) return 103;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(read, buffer, sizeof(buffer), &got, nullptr) != FALSE && got > 0) {
    for (DWORD i = 0; i < got; ++i) {
      if (buffer[i] != '\r') output += buffer[i];
    }
  }
  CloseHandle(read);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "child") Child();
  std::string output;
  const DWORD code = RunChild(output);
  std::string expected;
  for (int i = 1; i <= kLines; ++i) expected += Line(i) + "\n";
  expected += std::string(kLead) + ": exception 0xC0000005 at ";
  const bool agrees = code == static_cast<DWORD>(tools::kExitFaulty) && output.rfind(expected, 0) == 0 &&
                      output.find("crashing-plugin.dll+0x") != std::string::npos;
  std::printf("%s: exit %lu, the output:\n%s", agrees ? "ok" : "FAIL", static_cast<unsigned long>(code),
              output.c_str());
  return agrees ? 0 : 1;
}
