// The conversation histories on disk: one file a contact,
//   <application data>\Tovi\History\<own Uin>\<contact Uin>.txt
// named by the two Uins in decimal and fixed words alone, so nothing a server or a contact
// sends can ever name a file or a folder. Each entry is appended whole in one write; the
// recent past is read from the file's tail, the whole file only for the History window.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "protocol/history_file.h"

// Room for a history path: the application-data folder and what follows it.
constexpr size_t kHistoryPathRoom = MAX_PATH + 48;

// The path of one contact's history, built from the two numbers only. Not Ok() when the
// application-data folder is unknown.
class HistoryPath {
 public:
  HistoryPath(uint32_t ownUin, uint32_t contactUin);
  HistoryPath(const HistoryPath&) = delete;
  HistoryPath& operator=(const HistoryPath&) = delete;

  bool Ok() const { return ok_; }
  const wchar_t* Text() const { return path_; }
  // Makes the folders of Tovi's own the file goes in (those there already stay as they are).
  // false when one is missing afterwards.
  bool MakeFolders();

 private:
  void AppendWord(const wchar_t* word);
  void AppendDecimal(uint32_t value);

  wchar_t path_[kHistoryPathRoom];
  size_t length_ = 0;
  size_t ownFrom_ = 0;  // where the folders Tovi makes begin, after the application-data folder
  bool ok_ = false;
};

// Appends entries to the contact's history in one write, making the file and its folders
// when they are missing (a new file starts with the byte-order mark; a last line cut short is
// ended first). false when they were not written whole (no application-data folder, a folder
// that takes no files, a full disk): the caller tells the user; nothing else happens.
bool AppendHistoryEntries(uint32_t ownUin, uint32_t contactUin, const HistoryEntry* entries, size_t count);
inline bool AppendHistoryEntry(uint32_t ownUin, uint32_t contactUin, const HistoryEntry& entry) {
  return AppendHistoryEntries(ownUin, contactUin, &entry, 1);
}

// The contact's last `count` entries (kRecentPastEntries for a window), added to `out`. A
// history that does not exist yet has none; false when one exists but could not be read.
bool ReadRecentHistory(uint32_t ownUin, uint32_t contactUin, size_t count, HistoryEntries& out);

// The same handed to `reader` (then finished), and at most the entries that begin in the
// file's last kTailMost bytes (protocol/history_tail.h): *whole says whether they are all the
// file holds.
bool ReadLastEntries(uint32_t ownUin, uint32_t contactUin, size_t count, HistoryReader& reader, bool* whole);

// The contact's whole history, handed to `reader` entry by entry, then finished. As above.
bool ReadWholeHistory(uint32_t ownUin, uint32_t contactUin, HistoryReader& reader);
