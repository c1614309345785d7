// What a process has allocated on its heaps, found by walking them block by block, and whether one
// block is in use. The walks allocate nothing themselves, so that a figure taken before and after a
// stretch of work tells what the work left behind.
#pragma once

#include <windows.h>

#include <cstddef>

namespace wine_test {

struct HeapFigures {
  std::size_t blocks = 0;
  std::size_t bytes = 0;
  bool operator==(const HeapFigures& other) const { return blocks == other.blocks && bytes == other.bytes; }
};

// The blocks in use on one heap and their bytes.
inline HeapFigures WalkHeap(HANDLE heap) {
  HeapFigures figures;
  if (!HeapLock(heap)) return figures;
  PROCESS_HEAP_ENTRY entry{};
  while (HeapWalk(heap, &entry)) {
    if ((entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0) {
      ++figures.blocks;
      figures.bytes += entry.cbData;
    }
  }
  HeapUnlock(heap);
  return figures;
}

// The same over every heap of the process (the C runtime of a module may keep its own).
inline HeapFigures WalkAllHeaps() {
  constexpr DWORD kMaxHeaps = 64;
  HANDLE heaps[kMaxHeaps];
  const DWORD count = GetProcessHeaps(kMaxHeaps, heaps);
  HeapFigures total;
  for (DWORD i = 0; i < count && i < kMaxHeaps; ++i) {
    const HeapFigures figures = WalkHeap(heaps[i]);
    total.blocks += figures.blocks;
    total.bytes += figures.bytes;
  }
  return total;
}

// True when `block` is the start of a block in use on `heap`.
inline bool IsBlockInUse(HANDLE heap, const void* block) {
  if (!HeapLock(heap)) return false;
  bool inUse = false;
  PROCESS_HEAP_ENTRY entry{};
  while (!inUse && HeapWalk(heap, &entry)) {
    inUse = entry.lpData == block && (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) != 0;
  }
  HeapUnlock(heap);
  return inUse;
}

}  // namespace wine_test
