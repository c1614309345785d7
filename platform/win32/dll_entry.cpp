// The module's entry routine: the plug-in has no global state, so every reason is answered with success.
#include <platform/platform.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) { return TRUE; }
