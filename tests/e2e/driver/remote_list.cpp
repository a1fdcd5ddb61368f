// Cross-process list-view reads with VirtualAllocEx, WriteProcessMemory, the list-view
// messages and ReadProcessMemory.
#include "tests/e2e/driver/remote_list.h"

#include <commctrl.h>

#include <cstring>

namespace {

// Reads the rows and columns of a list view that belongs to another process. The control follows
// the pointers in these messages itself, so they must be valid in its process: a RemoteBlock
// allocates memory there, the request record is written at offset 0 with the text buffer at
// kTextOffset, SendWithin sends the message, and the answer is copied back. One block serves a
// whole call and each request overwrites it, so an answer must be copied out before the next
// request is sent.
constexpr DWORD kAnswerTimeoutMs = 5000;
constexpr int kTextRoom = 512;  // UTF-16 units

// A block of memory in the control's process, released when it goes out of scope.
class RemoteBlock {
 public:
  explicit RemoteBlock(HWND window) {
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    process_ = OpenProcess(
        PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE | PROCESS_QUERY_INFORMATION, FALSE, pid);
    // If either step fails base_ stays null, which ok() reports; check it before using the other
    // methods.
    if (process_)
      base_ = static_cast<char*>(VirtualAllocEx(process_, nullptr, kSize, MEM_COMMIT, PAGE_READWRITE));
  }
  ~RemoteBlock() {
    // Freeing needs the process handle, so it comes before closing it. MEM_RELEASE demands a size
    // of 0 and gives back the whole allocation.
    if (base_) VirtualFreeEx(process_, base_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  RemoteBlock(const RemoteBlock&) = delete;
  RemoteBlock& operator=(const RemoteBlock&) = delete;

  bool ok() const { return base_ != nullptr; }
  // An address in the other process: it may go into a record or a message but must not be
  // dereferenced here.
  char* at(size_t offset) const { return base_ + offset; }
  bool Write(size_t offset, const void* data, size_t size) const {
    return WriteProcessMemory(process_, base_ + offset, data, size, nullptr);
  }
  // Takes a full address where Write takes an offset, because item data and the control's own
  // texts lie outside the block. A short read counts as a failure.
  bool Read(const void* remote, void* data, size_t size) const {
    SIZE_T got = 0;
    return ReadProcessMemory(process_, remote, data, size, &got) && got == size;
  }

  // The record has the first 1024 bytes; the text's 512 units of 2 bytes follow and end at 2048,
  // well inside.
  static constexpr size_t kSize = 4096;

 private:
  HANDLE process_ = nullptr;
  char* base_ = nullptr;
};

// Layout of the block: the request record, then the text buffer.
constexpr size_t kTextOffset = 1024;

// On success `item` is the control's answer, whose pszText is still an address in the other
// process; only `text` is a local copy.
bool ReadItem(const RemoteBlock& block, HWND list, int index, int subItem, UINT mask, LVITEMW& item,
              std::wstring* text) {
  item = {};
  item.mask = mask | (text ? LVIF_TEXT : 0);
  item.iItem = index;
  item.iSubItem = subItem;
  item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  item.pszText = reinterpret_cast<wchar_t*>(block.at(kTextOffset));
  item.cchTextMax = kTextRoom;
  const wchar_t empty = 0;
  // The text buffer is emptied each time, or a control that leaves it alone would seem to answer
  // with the previous item's text.
  if (!block.Write(0, &item, sizeof item) || !block.Write(kTextOffset, &empty, sizeof empty)) return false;
  LRESULT ok = 0;
  if (!SendWithin(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(block.at(0)), &ok) || !ok) return false;
  // Kept because the answer read next overwrites item, pszText included.
  wchar_t* remoteText = item.pszText;
  if (!block.Read(block.at(0), &item, sizeof item)) return false;
  if (text) {
    // The control may answer with a pointer of its own instead of filling our buffer.
    wchar_t buffer[kTextRoom + 1] = {};
    const wchar_t* from = item.pszText ? item.pszText : remoteText;
    if (!block.Read(from, buffer, kTextRoom * sizeof(wchar_t)))
      block.Read(remoteText, buffer, kTextRoom * sizeof(wchar_t));
    buffer[kTextRoom] = 0;
    text->assign(buffer, wcsnlen(buffer, kTextRoom));
  }
  return true;
}

// One of the row's rectangles (LVIR_BOUNDS, LVIR_ICON, LVIR_LABEL), in screen coordinates.
void ReadItemRect(const RemoteBlock& block, HWND list, int index, int part, RECT& out) {
  // LVM_GETITEMRECT expects the wanted part in the rectangle's left member and overwrites it with
  // the answer.
  RECT rect = {part, 0, 0, 0};
  LRESULT ok = 0;
  if (block.Write(0, &rect, sizeof rect) &&
      SendWithin(list, LVM_GETITEMRECT, index, reinterpret_cast<LPARAM>(block.at(0)), &ok) && ok &&
      block.Read(block.at(0), &rect, sizeof rect)) {
    // The rectangle is passed as two points, so both corners are converted. On a failure `out`
    // keeps what it had.
    MapWindowPoints(list, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    out = rect;
  }
}

}  // namespace

bool SendWithin(HWND window, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  DWORD_PTR answer = 0;
  // The return value tells only whether an answer came; the answer itself is separate, so a window
  // answering 0 still gives true.
  if (!SendMessageTimeoutW(window, message, wParam, lParam, SMTO_NORMAL, kAnswerTimeoutMs, &answer))
    return false;
  if (result) *result = LRESULT(answer);
  return true;
}

bool ReadRemoteRows(HWND list, int columns, bool readEntries, std::vector<RemoteRow>& rows) {
  rows.clear();
  RemoteBlock block(list);
  if (!block.ok()) return false;
  LRESULT count = 0;
  if (!SendWithin(list, LVM_GETITEMCOUNT, 0, 0, &count)) return false;
  for (int i = 0; i < count; ++i) {
    RemoteRow row;
    row.index = i;
    LVITEMW item;
    std::wstring text;
    // Column 0 carries the picture, item data and state, so failing here ends the whole call, with
    // the earlier rows left in `rows`.
    if (!ReadItem(block, list, i, 0, LVIF_IMAGE | LVIF_PARAM | LVIF_STATE, item, &text)) return false;
    row.columns.push_back(text);
    row.image = item.iImage;
    row.param = item.lParam;
    row.state = item.state;
    for (int c = 1; c < columns; ++c) {
      // A sub-item that cannot be read becomes an empty text, which keeps every row at the same
      // number of columns.
      if (!ReadItem(block, list, i, c, 0, item, &text)) text.clear();
      row.columns.push_back(text);
    }
    ReadItemRect(block, list, i, LVIR_BOUNDS, row.bounds);
    ReadItemRect(block, list, i, LVIR_ICON, row.icon);
    ReadItemRect(block, list, i, LVIR_LABEL, row.label);
    if (readEntries && row.param)
      row.hasEntry = block.Read(reinterpret_cast<const void*>(row.param), row.entry, sizeof row.entry);
    rows.push_back(row);
  }
  return true;
}

bool ReadRemoteColumns(HWND list, std::vector<RemoteColumn>& columns) {
  columns.clear();
  RemoteBlock block(list);
  if (!block.ok()) return false;
  LRESULT header = 0, count = 0;
  if (!SendWithin(list, LVM_GETHEADER, 0, 0, &header) || !header) return false;
  // The count comes from the header control, a window of its own inside the list view.
  if (!SendWithin(reinterpret_cast<HWND>(header), HDM_GETITEMCOUNT, 0, 0, &count)) return false;
  for (int c = 0; c < count; ++c) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.pszText = reinterpret_cast<wchar_t*>(block.at(kTextOffset));
    column.cchTextMax = kTextRoom;
    LRESULT ok = 0;
    if (!block.Write(0, &column, sizeof column) ||
        !SendWithin(list, LVM_GETCOLUMNW, c, reinterpret_cast<LPARAM>(block.at(0)), &ok) || !ok ||
        !block.Read(block.at(0), &column, sizeof column))
      return false;
    wchar_t buffer[kTextRoom + 1] = {};
    block.Read(block.at(kTextOffset), buffer, kTextRoom * sizeof(wchar_t));
    columns.push_back({std::wstring(buffer, wcsnlen(buffer, kTextRoom)), column.cx});
  }
  return true;
}
