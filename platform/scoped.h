// Owners whose life is one scope: a held lock, an open registry key, an open file, a block
// from the process heap. Each lets go on every way out of its scope, and only what it holds.
#pragma once

#include <windows.h>

#include <cstddef>

// Holds a critical section from its construction to the end of its scope.
class ScopedLock {
 public:
  explicit ScopedLock(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~ScopedLock() { LeaveCriticalSection(&lock_); }
  ScopedLock(const ScopedLock&) = delete;
  ScopedLock& operator=(const ScopedLock&) = delete;

 private:
  CRITICAL_SECTION& lock_;
};

// An open registry key, closed at the end of the scope; a null key is left alone.
class ScopedKey {
 public:
  explicit ScopedKey(HKEY key) : key_(key) {}
  ~ScopedKey() {
    if (key_) RegCloseKey(key_);
  }
  ScopedKey(const ScopedKey&) = delete;
  ScopedKey& operator=(const ScopedKey&) = delete;

  HKEY Get() const { return key_; }
  explicit operator bool() const { return key_ != nullptr; }

 private:
  HKEY key_;
};

// An open file, closed at the end of the scope; INVALID_HANDLE_VALUE (a file that did not
// open) is left alone.
class ScopedFile {
 public:
  explicit ScopedFile(HANDLE file) : file_(file) {}
  ~ScopedFile() {
    if (file_ != INVALID_HANDLE_VALUE) CloseHandle(file_);
  }
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;

  HANDLE Get() const { return file_; }
  explicit operator bool() const { return file_ != INVALID_HANDLE_VALUE; }

 private:
  HANDLE file_;
};

// A block of `size` bytes from the process heap, freed at the end of the scope. Out of memory
// it stops the program, as the plain allocator does everywhere in it.
template <class T>
class ScopedHeapBlock {
 public:
  explicit ScopedHeapBlock(size_t size)
      : block_(static_cast<T*>(HeapAlloc(GetProcessHeap(), 0, size ? size : 1))) {
    if (!block_) __builtin_trap();
  }
  ~ScopedHeapBlock() {
    if (block_) HeapFree(GetProcessHeap(), 0, block_);
  }
  ScopedHeapBlock(const ScopedHeapBlock&) = delete;
  ScopedHeapBlock& operator=(const ScopedHeapBlock&) = delete;

  T* Get() const { return block_; }

 private:
  T* block_;
};
