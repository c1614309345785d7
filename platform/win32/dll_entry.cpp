// The module's entry point. The DLL is linked without C start-up code (-nostdlib, --entry), so the
// loader calls this routine itself, on load, unload and every thread's start and end: the plug-in has
// no global state, so every reason is answered with success and nothing else runs.
#include <platform/platform.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
