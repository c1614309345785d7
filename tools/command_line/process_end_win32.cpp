// The Windows build's end at once: from the crash report's exception filter or a console's event,
// where the plug-in's threads are wherever the crash or the interrupt left them. TerminateProcess, not
// ExitProcess: that would run every DLL's detach (the plug-in's, after it crashed) and the runtime's
// exit handlers, which may wait for a lock a stopped thread holds.
#include <windows.h>

namespace tools {

[[noreturn]] void EndProcessAtOnce(int code, int /*signal*/) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(code));
  // TerminateProcess of the process itself does not return; the compiler is not told so.
  ExitProcess(static_cast<UINT>(code));
}

}  // namespace tools
