// The contact list's rows and the operations every part of the program uses on them.
#include "shell/contact_list.h"

#include <commctrl.h>

#include "shell/contact_order.h"

HWND g_contactList;

namespace {

ContactEntry* EntryOf(int row) {
  ContactEntry* entry = nullptr;
  return ReadContactRow(row, nullptr, 0, nullptr, &entry) ? entry : nullptr;
}

int NextRow(int after) {
  return int(SendMessageA(g_contactList, LVM_GETNEXTITEM, WPARAM(after), MAKELPARAM(LVNI_ALL, 0)));
}

template <class Match>
int FindRow(Match match) {
  for (int row = NextRow(-1); row != -1; row = NextRow(row)) {
    const ContactEntry* entry = EntryOf(row);
    if (entry && match(*entry)) return row;
  }
  return -1;
}

void ReadSortKey(int row, ContactSortKey* key) {
  key->text[0] = 0;
  key->image = -1;
  ReadContactRow(row, key->text, sizeof key->text, &key->image, nullptr);
}

// The rows' texts and pictures, read once per sort. The list does not change while it sorts
// (only the UI thread touches it), so this gives the same order as reading both rows at every
// comparison, without a thousand-row sort re-reading each row dozens of times.
struct SortRows {
  ContactSortKey* keys;  // null when there was no memory: then rows are read per comparison
  int count;
};

int CALLBACK CompareRowsAt(LPARAM rowA, LPARAM rowB, LPARAM context) {
  const auto& rows = *reinterpret_cast<const SortRows*>(context);
  ContactSortKey a, b;
  const ContactSortKey* keyA = &a;
  const ContactSortKey* keyB = &b;
  if (rows.keys && rowA >= 0 && rowA < rows.count && rowB >= 0 && rowB < rows.count) {
    keyA = &rows.keys[rowA];
    keyB = &rows.keys[rowB];
  } else {
    ReadSortKey(int(rowA), &a);
    ReadSortKey(int(rowB), &b);
  }
  return CompareContactRows(*keyA, *keyB);
}

}  // namespace

bool AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) {
  ContactEntry* entry = NewContactEntry();
  if (!entry) return false;
  entry->uin = uin;
  for (int i = 0; i < 4; ++i) entry->itemIds[i] = itemIds[i];
  LVITEMA item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.pszText = const_cast<char*>(text);
  item.iImage = kImageOffline;
  item.lParam = reinterpret_cast<LPARAM>(entry);
  if (SendMessageA(g_contactList, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)) == -1) {
    ReleaseContactEntry(entry);
    return false;
  }
  return true;
}

bool SetContactImage(int row, int image) {
  LVITEMA item = {};
  item.mask = LVIF_IMAGE;
  item.iItem = row;
  item.iImage = image;
  return row >= 0 && SendMessageA(g_contactList, LVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&item));
}

bool ReadContactRow(int row, char* text, int capacity, int* image, ContactEntry** entry) {
  if (row < 0) return false;
  LVITEMA item = {};
  item.mask = LVIF_IMAGE | LVIF_PARAM;
  item.iItem = row;
  if (text && capacity > 0) {
    item.mask |= LVIF_TEXT;
    text[0] = 0;
    item.pszText = text;
    item.cchTextMax = capacity;
  }
  if (!SendMessageA(g_contactList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item))) return false;
  // The control may answer with a pointer to its own copy instead of filling the buffer.
  if (text && capacity > 0 && item.pszText != text) lstrcpynA(text, item.pszText, capacity);
  if (image) *image = item.iImage;
  if (entry) *entry = reinterpret_cast<ContactEntry*>(item.lParam);
  return true;
}

bool ReadContactText(int row, char* text, int capacity) {
  return ReadContactRow(row, text, capacity, nullptr, nullptr);
}

bool ReadContactEntry(int row, ContactEntry* entry) {
  ContactEntry* record = EntryOf(row);
  if (!record) return false;
  *entry = *record;
  return true;
}

int FocusedContact() {
  return int(SendMessageA(g_contactList, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

int FindRowByUin(uint32_t uin) {
  return FindRow([uin](const ContactEntry& e) { return e.uin == uin; });
}

int FindRowByItemIds(const uint8_t itemIds[4]) {
  return FindRow([itemIds](const ContactEntry& e) {
    return e.itemIds[0] == itemIds[0] && e.itemIds[1] == itemIds[1] && e.itemIds[2] == itemIds[2] &&
           e.itemIds[3] == itemIds[3];
  });
}

void SortContactList() {
  SortRows rows = {nullptr, int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0))};
  if (rows.count > 0)
    rows.keys = static_cast<ContactSortKey*>(HeapAlloc(GetProcessHeap(), 0, rows.count * sizeof(ContactSortKey)));
  for (int row = 0; rows.keys && row < rows.count; ++row) ReadSortKey(row, &rows.keys[row]);
  // The "Ex" form hands the comparison the two rows' indices as they stood when the sort began.
  SendMessageA(g_contactList, LVM_SORTITEMSEX, reinterpret_cast<WPARAM>(&rows), reinterpret_cast<LPARAM>(CompareRowsAt));
  if (rows.keys) HeapFree(GetProcessHeap(), 0, rows.keys);
}

void RemoveContactRow(int row) {
  ContactEntry* entry = EntryOf(row);
  if (entry && SendMessageA(g_contactList, LVM_DELETEITEM, WPARAM(row), 0)) ReleaseContactEntry(entry);
}

void ClearContactList() {
  // From the last row back, so no row moves while the others are deleted.
  for (int row = int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0)) - 1; row >= 0; --row) RemoveContactRow(row);
}
