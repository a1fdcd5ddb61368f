// The contact list's rows and the operations every part of the program uses on them.
#include "ui/contact_list.h"

#include <commctrl.h>

#include <initializer_list>

#include "platform/wide.h"
#include "ui/window_state.h"
#include "util/item_ids.h"

namespace {

// What is kept beside the control: its records in display order, and the state of a group of
// changes (BeginContactChanges).
struct ListState {
  HWND list = nullptr;  // the control `rows` mirrors
  ContactRows rows;
  bool grouping = false;
  bool sortAsked = false;   // a sort was asked for within the group
  bool quiet = false;       // the control neither draws nor places new rows until the group ends
  LONG style = 0;           // the control's style before it went quiet
  bool arrangeDue = false;  // rows added, removed or moved since the control last laid them out
  bool redrawDue = false;   // a picture changed within the group
} g_state;

// The kept rows of the control in g_windows.contactList. A different control (a test's) starts with
// none: the rows of the old one are left with it.
ContactRows& Rows() {
  if (g_state.list != g_windows.contactList) {
    g_state.rows.Forget();
    g_state.list = g_windows.contactList;
    g_state.arrangeDue = false;
  }
  return g_state.rows;
}

ContactEntry* EntryOf(int row) {
  ContactEntry* entry = nullptr;
  return ReadContactRow(row, nullptr, 0, nullptr, &entry) ? entry : nullptr;
}

// The control is told the kept order: each comparison looks at two numbers.
int CALLBACK CompareKeptPlaces(LPARAM a, LPARAM b, LPARAM) {
  return reinterpret_cast<const ContactRow*>(a)->index - reinterpret_cast<const ContactRow*>(b)->index;
}

void SortNow() {
  if (Rows().Settle()) {
    SendMessageW(g_windows.contactList, LVM_SORTITEMS, 0, reinterpret_cast<LPARAM>(CompareKeptPlaces));
    g_state.arrangeDue = true;
  }
  // In small-icon view a sort reorders the rows but leaves them where they stood on screen;
  // arranging puts them where their order says, which is what the user reads.
  if (g_state.arrangeDue) SendMessageW(g_windows.contactList, LVM_ARRANGE, LVA_DEFAULT, 0);
  g_state.arrangeDue = false;
}

// For a group that adds rows: each row drawn as it comes, or placed by the control by its
// text, costs a great deal in a long list, and the sort at the end places them all anyway.
void GoQuiet() {
  if (g_state.quiet) return;
  SendMessageW(g_windows.contactList, WM_SETREDRAW, FALSE, 0);
  g_state.style = GetWindowLongW(g_windows.contactList, GWL_STYLE);
  SetWindowLongW(g_windows.contactList, GWL_STYLE, g_state.style & ~(LVS_SORTASCENDING | LVS_SORTDESCENDING));
  g_state.quiet = true;
}

}  // namespace

bool AddContactRow(const wchar_t* text, uint32_t uin, const uint8_t itemIds[4]) {
  ContactRows& rows = Rows();
  if (!rows.Reserve(rows.Count() + 1)) return false;
  ContactRow* record = NewContactRecord();
  if (!record) return false;
  record->entry.uin = uin;
  for (int i = 0; i < 4; ++i) record->entry.itemIds[i] = itemIds[i];
  MakeContactSortKey(AsUnits(text), kImageOffline, &record->key);
  record->takesUcs2 = rows.TakesUcs2(uin);
  if (g_state.grouping) GoQuiet();
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
  item.iItem = rows.Count();  // where it lands while the control does not place rows itself
  item.pszText = const_cast<wchar_t*>(text);
  item.iImage = I_IMAGECALLBACK;  // the record's picture (FillContactPicture)
  item.lParam = reinterpret_cast<LPARAM>(record);
  const int row =
      int(SendMessageW(g_windows.contactList, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) {
    ReleaseContactRecord(record);
    return false;
  }
  rows.Insert(record, row);
  g_state.arrangeDue = true;
  return true;
}

bool SetContactImage(int row, int image) {
  if (!Rows().At(row)) return false;
  Rows().SetImage(row, image);
  // The control asks for the picture when it draws the row: it need only be told to draw it
  // again, and a group draws the whole list once at its end.
  if (g_state.grouping)
    g_state.redrawDue = true;
  else
    SendMessageW(g_windows.contactList, LVM_REDRAWITEMS, WPARAM(row), LPARAM(row));
  return true;
}

bool SetContactPresence(uint32_t uin, int image, bool takesUcs2) {
  // Every row of the Uin: one person listed in two groups shows one presence.
  bool found = false;
  Rows().ForEachRowOfUin(uin, [&](int row) {
    found |= SetContactImage(row, image);
    Rows().At(row)->takesUcs2 = takesUcs2;
  });
  return found;
}

bool ContactTakesUcs2(uint32_t uin) { return Rows().TakesUcs2(uin); }

bool ReadContactRow(int row, wchar_t* text, int capacity, int* image, ContactEntry** entry) {
  if (row < 0) return false;
  LVITEMW item = {};
  item.mask = LVIF_PARAM;
  item.iItem = row;
  if (text && capacity > 0) {
    item.mask |= LVIF_TEXT;
    text[0] = 0;
    item.pszText = text;
    item.cchTextMax = capacity;
  }
  if (!SendMessageW(g_windows.contactList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item))) return false;
  if (text && capacity > 0) {
    // The control may answer with a pointer to its own copy instead of filling the buffer, and
    // some versions leave a text cut at the capacity without its terminator.
    if (item.pszText != text) lstrcpynW(text, item.pszText, capacity);
    text[capacity - 1] = 0;
  }
  const auto* record = reinterpret_cast<ContactRow*>(item.lParam);
  if (image) *image = record ? record->key.image : -1;
  if (entry) *entry = reinterpret_cast<ContactEntry*>(item.lParam);
  return true;
}

void FillContactPicture(NMLVDISPINFOW* info) {
  if (!(info->item.mask & LVIF_IMAGE)) return;
  const ContactRow* record = reinterpret_cast<const ContactRow*>(info->item.lParam);
  if (!record) record = Rows().At(info->item.iItem);
  if (record) info->item.iImage = record->key.image;
}

bool ReadContactText(int row, wchar_t* text, int capacity) {
  return ReadContactRow(row, text, capacity, nullptr, nullptr);
}

bool ReadContactEntry(int row, ContactEntry* entry) {
  ContactEntry* record = EntryOf(row);
  if (!record) return false;
  *entry = *record;
  return true;
}

int FocusedContact() {
  return int(SendMessageW(g_windows.contactList, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
}

int FindRowByUin(uint32_t uin) { return Rows().FindUin(uin, nullptr); }

int FindRowByItemIds(const uint8_t itemIds[4]) { return Rows().FindItemIds(itemIds); }

void SortContactList() {
  if (g_state.grouping)
    g_state.sortAsked = true;
  else
    SortNow();
}

void RemoveContactRow(int row) {
  ContactEntry* entry = EntryOf(row);
  if (!entry || !SendMessageW(g_windows.contactList, LVM_DELETEITEM, WPARAM(row), 0)) return;
  Rows().Remove(row);
  ReleaseContactRecord(reinterpret_cast<ContactRow*>(entry));
  g_state.arrangeDue = true;
}

void ClearContactList() {
  ContactRows& rows = Rows();
  if (!SendMessageW(g_windows.contactList, LVM_DELETEALLITEMS, 0, 0)) return;
  for (int row = 0; row < rows.Count(); ++row) ReleaseContactRecord(rows.At(row));
  rows.Forget();
  g_state.arrangeDue = false;
}

void BeginContactChanges() {
  g_state.grouping = true;
  g_state.sortAsked = false;
}

void EndContactChanges() {
  g_state.grouping = false;
  if (g_state.sortAsked) SortNow();
  g_state.sortAsked = false;
  if (g_state.quiet) {
    SetWindowLongW(g_windows.contactList, GWL_STYLE, g_state.style);
    SendMessageW(g_windows.contactList, WM_SETREDRAW, TRUE, 0);
    RedrawWindow(g_windows.contactList, nullptr, nullptr,
                 RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
    g_state.quiet = false;
  } else if (g_state.redrawDue) {
    InvalidateRect(g_windows.contactList, nullptr, TRUE);
  }
  g_state.redrawDue = false;
}

namespace {
bool ItemIdsTaken(const uint8_t* itemIds, void*) { return FindRowByItemIds(itemIds) >= 0; }
}  // namespace

void NewContactItemIds(const uint8_t groupId[2], uint8_t itemIds[4]) {
  NewItemIds(groupId, itemIds, ItemIdsTaken, nullptr);
}

void NameContact(uint32_t uin, wchar_t* name, size_t capacity) {
  wchar_t digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  wchar_t shown[kContactNameSize];
  size_t used = 0;
  name[0] = 0;
  if (!ReadContactText(FindRowByUin(uin), shown, int(kContactNameSize)) ||
      SameWideTexts(AsUnits(shown), AsUnits(digits))) {
    AppendWide(name, capacity, &used, digits);
    return;
  }
  // The name, then " (", the digits and ")", each cut where the room ends.
  for (const wchar_t* part :
       {static_cast<const wchar_t*>(shown), L" (", static_cast<const wchar_t*>(digits), L")"})
    AppendWide(name, capacity, &used, part);
}
