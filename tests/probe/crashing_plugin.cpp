// A plug-in DLL with the three exports that crashes as soon as the host asks for its record: what
// the probe must report as a crash rather than end without a word.
#include <windows.h>

extern "C" {

__declspec(dllexport) void* BdaExt_CreateInstance2(void*, void*, void*) { return nullptr; }
__declspec(dllexport) void BdaExt_DestroyInstance(void*) {}
__declspec(dllexport) bool BdaExt_GetOfflineInfo(void*, void* info) {
  // The record is written through a pointer the plug-in got wrong.
  volatile char* wrong = nullptr;
  *wrong = static_cast<char*>(info)[0];
  return true;
}
}
