// The history files: their path from the two Uins, the append of one entry in one write, and
// the reading of a file's tail or of all of it.
#include "ui/history_store.h"

#include <shlobj.h>

#include "platform/scoped.h"
#include "protocol/history_tail.h"
#include "util/text.h"

namespace {

constexpr wchar_t kToviFolder[] = L"\\Tovi";
constexpr wchar_t kHistoryFolder[] = L"\\History";
constexpr wchar_t kSeparator[] = L"\\";
constexpr wchar_t kFileEnding[] = L".txt";
// The longest application-data folder, the words and two ten-digit numbers, the terminator.
static_assert(MAX_PATH + sizeof kToviFolder + sizeof kHistoryFolder + 2 * sizeof kSeparator +
                      sizeof kFileEnding + 2 * (kDecimalTextSize - 1) * sizeof(wchar_t) <=
                  kHistoryPathRoom * sizeof(wchar_t),
              "the path's room holds every path");
// What the whole file is read in, a piece at a time.
constexpr DWORD kReadPiece = 64 * 1024;

bool Missing(DWORD error) { return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND; }

// Reads `size` bytes at `offset`; false when fewer came.
bool ReadFileAt(HANDLE file, uint64_t offset, uint8_t* buffer, size_t size) {
  LARGE_INTEGER at;
  at.QuadPart = LONGLONG(offset);
  if (!SetFilePointerEx(file, at, nullptr, FILE_BEGIN)) return false;
  while (size > 0) {
    const DWORD want = size < kReadPiece ? DWORD(size) : kReadPiece;
    DWORD got = 0;
    if (!ReadFile(file, buffer, want, &got, nullptr) || got == 0) return false;
    buffer += got;
    size -= got;
  }
  return true;
}

class FileSource : public HistorySource {
 public:
  FileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    return ReadFileAt(file_, offset, buffer, size);
  }

 private:
  HANDLE file_;
  uint64_t size_;
};

// Opens the contact's history to read. *missing tells a file that is not there (yet) from one
// that would not open.
HANDLE OpenToRead(uint32_t ownUin, uint32_t contactUin, bool* missing) {
  *missing = false;
  HistoryPath path(ownUin, contactUin);
  if (!path.Ok()) return INVALID_HANDLE_VALUE;
  // Others may write while it is read: another window of the same conversation is never
  // open, but a second Tovi may be.
  HANDLE file = CreateFileW(path.Text(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) *missing = Missing(GetLastError());
  return file;
}

HANDLE OpenToAppend(HistoryPath& path) {
  // Append access alone puts every write at the file's end; read access is for its last bytes.
  const DWORD access = GENERIC_READ | FILE_APPEND_DATA;
  HANDLE file = CreateFileW(path.Text(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_PATH_NOT_FOUND || !path.MakeFolders())
    return file;
  return CreateFileW(path.Text(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

HistoryPath::HistoryPath(uint32_t ownUin, uint32_t contactUin) {
  // The folder is asked for once: the shell reads it from the registry, which costs more than
  // the append itself. (Histories are named on the user-interface thread only, so a plain
  // flag does; a guarded static would link the exception machinery into the program.)
  static wchar_t appData[MAX_PATH];
  static int known = -1;
  if (known < 0)
    known = SHGetFolderPathW(nullptr, CSIDL_APPDATA, nullptr, SHGFP_TYPE_CURRENT, appData) == S_OK;
  path_[0] = 0;
  if (!known) return;
  while (length_ < MAX_PATH && appData[length_]) {
    path_[length_] = appData[length_];
    ++length_;
  }
  path_[length_] = 0;
  if (length_ == 0 || length_ >= MAX_PATH) return;
  ownFrom_ = length_;
  AppendWord(kToviFolder);
  AppendWord(kHistoryFolder);
  AppendWord(kSeparator);
  AppendDecimal(ownUin);
  AppendWord(kSeparator);
  AppendDecimal(contactUin);
  AppendWord(kFileEnding);
  ok_ = true;
}

void HistoryPath::AppendWord(const wchar_t* word) {
  while (*word && length_ + 1 < kHistoryPathRoom) path_[length_++] = *word++;
  path_[length_] = 0;
}

void HistoryPath::AppendDecimal(uint32_t value) {
  char digits[kDecimalTextSize];
  FormatDecimal(value, digits);
  for (const char* d = digits; *d && length_ + 1 < kHistoryPathRoom; ++d) path_[length_++] = wchar_t(*d);
  path_[length_] = 0;
}

bool HistoryPath::MakeFolders() {
  if (!ok_) return false;
  // Each folder from Tovi's own down to the one the file is in: cut the path after it, make
  // it, put the separator back.
  for (size_t i = ownFrom_ + 1; i < length_; ++i) {
    if (path_[i] != L'\\') continue;
    path_[i] = 0;
    const bool made = CreateDirectoryW(path_, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS;
    path_[i] = L'\\';
    if (!made) return false;
  }
  return true;
}

bool AppendHistoryEntries(uint32_t ownUin, uint32_t contactUin, const HistoryEntry* entries, size_t count) {
  HistoryPath path(ownUin, contactUin);
  if (!path.Ok()) return false;
  ScopedFile file(OpenToAppend(path));
  if (!file) return false;
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  uint8_t last[kHistoryRepairLook];
  const size_t look = uint64_t(size.QuadPart) < sizeof last ? size_t(size.QuadPart) : sizeof last;
  if (look > 0 && !ReadFileAt(file.Get(), uint64_t(size.QuadPart) - look, last, look)) return false;
  const HistoryPrefix prefix = HistoryRepair(uint64_t(size.QuadPart), last, look);

  // The repair and the entries in one block and one write, so an entry is either there whole
  // or, after a crash, a last line that the next append ends.
  Growable<uint8_t> bytes;
  if (!bytes.Append(prefix.bytes, prefix.size)) return false;
  for (size_t i = 0; i < count; ++i)
    if (!LayOutHistoryEntry(entries[i], bytes)) return false;
  if (bytes.Count() > MAXDWORD) return false;
  LARGE_INTEGER end{};
  if (!SetFilePointerEx(file.Get(), end, nullptr, FILE_END)) return false;
  DWORD written = 0;
  return WriteFile(file.Get(), bytes.Items(), DWORD(bytes.Count()), &written, nullptr) &&
         written == bytes.Count();
}

bool ReadLastEntries(uint32_t ownUin, uint32_t contactUin, size_t count, HistoryReader& reader, bool* whole) {
  *whole = true;
  bool missing;
  ScopedFile file(OpenToRead(ownUin, contactUin, &missing));
  if (!file) {
    if (missing) reader.Finish();
    return missing;
  }
  LARGE_INTEGER size;
  if (!GetFileSizeEx(file.Get(), &size)) return false;
  *whole = uint64_t(size.QuadPart) <= kTailMost;
  FileSource source(file.Get(), uint64_t(size.QuadPart));
  return ReadHistoryTail(source, count, reader);
}

bool ReadRecentHistory(uint32_t ownUin, uint32_t contactUin, size_t count, HistoryEntries& out) {
  HistoryReader reader(HistoryEntries::Collect, &out);
  bool whole;
  return ReadLastEntries(ownUin, contactUin, count, reader, &whole);
}

bool ReadWholeHistory(uint32_t ownUin, uint32_t contactUin, HistoryReader& reader) {
  bool missing;
  ScopedFile file(OpenToRead(ownUin, contactUin, &missing));
  if (!file) {
    if (missing) reader.Finish();
    return missing;
  }
  ScopedHeapBlock<uint8_t> piece(kReadPiece);
  for (;;) {
    DWORD got = 0;
    if (!ReadFile(file.Get(), piece.Get(), kReadPiece, &got, nullptr)) return false;
    if (got == 0) break;
    reader.Feed(piece.Get(), got);
    if (reader.Stopped()) return true;
  }
  reader.Finish();
  return true;
}
