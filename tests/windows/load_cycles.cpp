// Loads and frees BdaExtOrlisk.dll a few hundred times, as a host does that loads every plug-in of its
// folder to read the offline record and lets the others go again, and checks that the process's heaps
// end where they began: loading the plug-in must leave nothing behind. Prints the figures; exits 0
// when the heaps are back, 1 when they are not, 2 when the DLL does not load or lacks the export.
//   bdaext_load_cycles.exe [DLL]   (default: BdaExtOrlisk.dll beside the program)
#include <windows.h>

#include <cstdio>

#include "heap_walk.h"
#include "plugin/host_interface.h"

namespace {

using wine_test::HeapFigures;

using GetOfflineInfoFn = bool (*)(void* reserved, bdaext::BdaExtInfo* info);
constexpr WORD kOfflineInfoOrdinal = 3;

// The loader's first-time work (its caches, the module's path) is done before the figures are taken.
constexpr int kWarmUpCycles = 5;
constexpr int kCycles = 300;

// One load, read and unload; false when the DLL does not load, lacks the export or stays loaded.
bool LoadReadFree(const char* path) {
  HMODULE module = LoadLibraryA(path);
  if (module == nullptr) return false;
  const auto offlineInfo = reinterpret_cast<GetOfflineInfoFn>(
      reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(kOfflineInfoOrdinal))));
  bdaext::BdaExtInfo info{};
  const bool read = offlineInfo != nullptr && offlineInfo(nullptr, &info);
  const bool freed = FreeLibrary(module) != FALSE && GetModuleHandleA(path) == nullptr;
  return read && freed;
}

void Print(const char* what, const HeapFigures& process, const HeapFigures& all) {
  std::printf("%-24s process heap %6zu blocks %9zu bytes; all heaps %6zu blocks %9zu bytes\n", what, process.blocks,
              process.bytes, all.blocks, all.bytes);
}

long long Difference(std::size_t after, std::size_t before) {
  return static_cast<long long>(after) - static_cast<long long>(before);
}

}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "BdaExtOrlisk.dll";
  // A host that builds DirectShow graphs has the kernel-streaming proxy loaded for good; so has this
  // program, which leaves only the plug-in itself coming and going.
  if (LoadLibraryA("ksproxy.ax") == nullptr) {
    std::printf("ksproxy.ax does not load (error %lu)\n", GetLastError());
    return 2;
  }
  for (int i = 0; i < kWarmUpCycles; ++i) {
    if (!LoadReadFree(path)) {
      std::printf("%s: does not load, lacks export %u or stays loaded after FreeLibrary (error %lu)\n", path,
                  kOfflineInfoOrdinal, GetLastError());
      return 2;
    }
  }
  // Both figures are taken before anything is printed: the first printf allocates its buffer.
  const HeapFigures processBefore = wine_test::WalkHeap(GetProcessHeap());
  const HeapFigures allBefore = wine_test::WalkAllHeaps();
  int failed = 0;
  for (int i = 0; i < kCycles; ++i) failed += LoadReadFree(path) ? 0 : 1;
  const HeapFigures processAfter = wine_test::WalkHeap(GetProcessHeap());
  const HeapFigures allAfter = wine_test::WalkAllHeaps();

  std::printf("%s, loaded, read and freed %d times after %d to warm up:\n", path, kCycles, kWarmUpCycles);
  Print("before:", processBefore, allBefore);
  char line[48];
  std::snprintf(line, sizeof(line), "after %d loads:", kCycles);
  Print(line, processAfter, allAfter);
  const long long leftBehind = Difference(allAfter.bytes, allBefore.bytes);
  std::printf("left behind: %lld blocks, %lld bytes in all (%lld bytes a load)\n",
              Difference(allAfter.blocks, allBefore.blocks), leftBehind, leftBehind / kCycles);
  if (failed != 0) {
    std::printf("FAILED: %d of the loads did not load, read and free\n", failed);
    return 2;
  }
  if (!(processAfter == processBefore) || !(allAfter == allBefore)) {
    std::printf("FAILED: the heaps are not where they began\n");
    return 1;
  }
  std::printf("ok: the heaps are where they began\n");
  return 0;
}
