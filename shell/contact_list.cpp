// The contact list's rows and the operations every part of the program uses on them.
#include "shell/contact_list.h"

#include <commctrl.h>

#include <algorithm>
#include <functional>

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

// What a sort compares, read from every row once before the sort starts: the control is not
// asked anything while it sorts, and the order is the one reading both rows at each
// comparison would give, since nothing changes the rows in between (only this thread does).
struct SortRow {
  const ContactEntry* entry;
  ContactSortKey key;
};
struct SortTable {
  SortRow* rows;  // ordered by record address, so a comparison finds its rows by halving
  int count;
};

const ContactSortKey* KeyOf(const SortTable& table, LPARAM record) {
  const auto* entry = reinterpret_cast<const ContactEntry*>(record);
  int low = 0, high = table.count;
  while (low < high) {
    const int middle = low + (high - low) / 2;
    if (std::less<const ContactEntry*>()(table.rows[middle].entry, entry))
      low = middle + 1;
    else
      high = middle;
  }
  return low < table.count && table.rows[low].entry == entry ? &table.rows[low].key : nullptr;
}

// The plain sort hands over the two rows' records (their item data).
int CALLBACK CompareRecords(LPARAM recordA, LPARAM recordB, LPARAM context) {
  const auto& table = *reinterpret_cast<const SortTable*>(context);
  static constexpr ContactSortKey kUnknown = {{}, -1};
  const ContactSortKey* a = KeyOf(table, recordA);
  const ContactSortKey* b = KeyOf(table, recordB);
  return CompareContactRows(a ? *a : kUnknown, b ? *b : kUnknown);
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
  if (text && capacity > 0) {
    // The control may answer with a pointer to its own copy instead of filling the buffer, and
    // some versions leave a text cut at the capacity without its terminator.
    if (item.pszText != text) lstrcpynA(text, item.pszText, capacity);
    text[capacity - 1] = 0;
  }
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
  const int count = int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0));
  if (count < 2) return;
  SortTable table = {static_cast<SortRow*>(HeapAlloc(GetProcessHeap(), 0, count * sizeof(SortRow))), count};
  // Without room for the table the rows keep their present order until the next sort.
  if (!table.rows) return;
  for (int row = 0; row < count; ++row) {
    SortRow& r = table.rows[row];
    ContactEntry* entry = nullptr;
    r.key.text[0] = 0;
    r.key.image = -1;
    ReadContactRow(row, r.key.text, sizeof r.key.text, &r.key.image, &entry);
    r.entry = entry;
  }
  std::sort(table.rows, table.rows + count,
            [](const SortRow& a, const SortRow& b) { return std::less<const ContactEntry*>()(a.entry, b.entry); });
  SendMessageA(g_contactList, LVM_SORTITEMS, reinterpret_cast<WPARAM>(&table), reinterpret_cast<LPARAM>(CompareRecords));
  HeapFree(GetProcessHeap(), 0, table.rows);
  // In small-icon view a sort reorders the rows but leaves them where they stood on screen;
  // arranging puts them where their new order says, which is what the user reads.
  SendMessageA(g_contactList, LVM_ARRANGE, LVA_DEFAULT, 0);
}

void RemoveContactRow(int row) {
  ContactEntry* entry = EntryOf(row);
  if (entry && SendMessageA(g_contactList, LVM_DELETEITEM, WPARAM(row), 0)) ReleaseContactEntry(entry);
}

void ClearContactList() {
  // From the last row back, so no row moves while the others are deleted.
  for (int row = int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0)) - 1; row >= 0; --row) RemoveContactRow(row);
}
