// The Run key entry, written through the wide registry functions: the program's path may hold
// any character, and the ANSI code page would lose those it lacks.
#include "ui/run_key.h"

#include <windows.h>

#include "platform/scoped.h"

namespace {

constexpr wchar_t kRunKeyPath[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
// Room for the longest path the system gives a program, in characters.
constexpr DWORD kLongestPath = 32768;

HKEY OpenRunKey() {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE,
                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

}  // namespace

bool WriteRunEntry(const wchar_t* programPath) {
  const size_t length = lstrlenW(programPath);
  if (length == 0 || length >= kLongestPath) return false;
  for (size_t i = 0; i < length; ++i)
    if (programPath[i] == L'"') return false;
  // The path in quotes, so one with spaces runs as one program; and its terminator.
  ScopedHeapBlock<wchar_t> command((length + 3) * sizeof(wchar_t));
  wchar_t* text = command.Get();
  text[0] = L'"';
  for (size_t i = 0; i < length; ++i) text[1 + i] = programPath[i];
  text[length + 1] = L'"';
  text[length + 2] = 0;
  ScopedKey key(OpenRunKey());
  return key && RegSetValueExW(key.Get(), L"Tovi", 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                               DWORD((length + 3) * sizeof(wchar_t))) == ERROR_SUCCESS;
}

bool RemoveRunEntry() {
  HKEY opened = nullptr;
  const LSTATUS found = RegOpenKeyExW(HKEY_CURRENT_USER, kRunKeyPath, 0, KEY_READ | KEY_WRITE, &opened);
  if (found == ERROR_FILE_NOT_FOUND) return true;  // no Run key, so no entry in it
  ScopedKey key(found == ERROR_SUCCESS ? opened : nullptr);
  if (!key) return false;
  const LSTATUS status = RegDeleteValueW(key.Get(), L"Tovi");
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

bool SetStartWithWindows(bool on) {
  if (!on) return RemoveRunEntry();
  ScopedHeapBlock<wchar_t> path(kLongestPath * sizeof(wchar_t));
  const DWORD length = GetModuleFileNameW(nullptr, path.Get(), kLongestPath);
  if (length == 0 || length >= kLongestPath) return false;  // none, or cut short
  return WriteRunEntry(path.Get());
}
