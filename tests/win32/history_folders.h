// Test helper: the history folders of the Wine prefix, seen from the tests: the
// application-data folder, whole trees listed or removed, files read and written as bytes,
// and a contact's history read back as entries.
#pragma once
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/history_tail.h"
#include "tests/native/history_entries.h"
#include "ui/history_store.h"

namespace history_test {

inline std::wstring AppData() {
  wchar_t path[MAX_PATH];
  EXPECT_EQ(SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, path), S_OK);
  return path;
}

inline void RemoveTree(const std::wstring& path) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring full = path + L"\\" + name;
      SetFileAttributesW(full.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
        RemoveTree(full);
      else
        DeleteFileW(full.c_str());
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(path.c_str());
}

// Every file and folder under `path` down to `depth` levels, as paths relative to it. (Not the
// whole tree: Wine links some profile folders to the home folder.)
inline void ListTree(const std::wstring& path, const std::wstring& prefix, std::set<std::wstring>& out,
                     int depth = 8) {
  WIN32_FIND_DATAW found;
  HANDLE search = FindFirstFileW((path + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    if (name == L"." || name == L"..") continue;
    out.insert(prefix + name);
    if (depth > 1 && (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
      ListTree(path + L"\\" + name, prefix + name + L"\\", out, depth - 1);
  } while (FindNextFileW(search, &found));
  FindClose(search);
}

inline std::string ReadAll(const std::wstring& path) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<no file>";
  std::string bytes(GetFileSize(file, nullptr), '\0');
  DWORD got = 0;
  ReadFile(file, bytes.data(), DWORD(bytes.size()), &got, nullptr);
  CloseHandle(file);
  return bytes.substr(0, got);
}

inline void WriteAll(const std::wstring& path, const std::string& bytes) {
  HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
  CloseHandle(file);
}

inline std::vector<Entry> Whole(uint32_t own, uint32_t contact) {
  HistoryEntries kept;
  HistoryReader reader(HistoryEntries::Collect, &kept);
  EXPECT_TRUE(ReadWholeHistory(own, contact, reader));
  return EntriesOf(kept);
}

inline std::vector<Entry> Recent(uint32_t own, uint32_t contact, size_t count = kRecentPastEntries) {
  HistoryEntries kept;
  EXPECT_TRUE(ReadRecentHistory(own, contact, count, kept));
  return EntriesOf(kept);
}

}  // namespace history_test
