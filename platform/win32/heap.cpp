// The allocation functions of the Windows build. The DLL links no C++ runtime, so the non-throwing
// operator new the plug-in uses and every operator delete the compiler may call for it (plain, sized,
// non-throwing, and the array forms) live here, on the process heap. The throwing forms are left
// out on purpose: a use of one fails the link instead of pulling a runtime in. std::nothrow, the tag
// that selects the non-throwing form, is the runtime's too; it is a constant with nothing to construct.
#include <platform/platform.h>

#include <cstddef>
#include <new>

namespace {

void* Allocate(std::size_t size) { return HeapAlloc(GetProcessHeap(), 0, size); }

void Free(void* block) {
  if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

}  // namespace

namespace std {
const nothrow_t nothrow{};
}  // namespace std

void* operator new(std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t& /*tag*/) noexcept { return Allocate(size); }

void operator delete(void* block) noexcept { Free(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { Free(block); }
void operator delete(void* block, const std::nothrow_t& /*tag*/) noexcept { Free(block); }
void operator delete[](void* block) noexcept { Free(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { Free(block); }
void operator delete[](void* block, const std::nothrow_t& /*tag*/) noexcept { Free(block); }
