// The program's operator new and delete, on the process heap. The library's own versions are
// built to throw std::bad_alloc, and linking them pulls the whole exception machinery (the
// unwinder, the type information, the name demangler and a printf) into a program that never
// throws: about 150 KiB of Tovi.exe for nothing. Linked into Tovi.exe only; the test
// programs keep the library's.
#include <windows.h>

#include <new>

namespace {

void* Allocate(size_t size) { return HeapAlloc(GetProcessHeap(), 0, size ? size : 1); }

void Release(void* block) {
  if (block) HeapFree(GetProcessHeap(), 0, block);
}

// A plain new may not return null; with no exceptions to throw, running out of memory ends
// the program, as an uncaught std::bad_alloc would.
void* AllocateOrStop(size_t size) {
  void* block = Allocate(size);
  if (!block) __builtin_trap();
  return block;
}

}  // namespace

void* operator new(size_t size) { return AllocateOrStop(size); }
void* operator new[](size_t size) { return AllocateOrStop(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* block) noexcept { Release(block); }
void operator delete[](void* block) noexcept { Release(block); }
void operator delete(void* block, size_t) noexcept { Release(block); }
void operator delete[](void* block, size_t) noexcept { Release(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { Release(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { Release(block); }

// The tag of the allocations that may fail: the library keeps it beside its new-handler, whose
// unwind tables would come into the program with it.
const std::nothrow_t std::nothrow{};
