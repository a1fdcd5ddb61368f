// The contact list's rows, the lines they are shown on, and the control that shows them.
#include "ui/contact_list.h"

#include <cstring>
#include <initializer_list>
#include <new>

#include "platform/wide.h"
#include "protocol/contact_groups.h"
#include "ui/window_state.h"
#include "util/item_ids.h"

namespace {

// A rename sent and not answered yet: the row by its item ids (it may go meanwhile), the name
// it had and the one asked for, and the record as sent.
struct PendingRename {
  uint8_t itemIds[4];
  char16_t* before;
  char16_t* asked;
  uint8_t* item;
  size_t itemSize;
};

// What is kept beside the control: the records in display order, the lines laid out over
// them, and the renames waiting for their answers.
struct ListState {
  HWND list = nullptr;  // the control the lines are shown in
  ContactRows rows;
  GroupedList lines;
  Growable<PendingRename, 4> renames;
  bool grouping = false;
  bool due = false;  // rows or groups changed since the lines were last shown
} g_state;

// The kept rows of the control in g_windows.contactList. A different control (a test's)
// starts with none: the rows of the old one are left with it.
ContactRows& Rows() {
  if (g_state.list != g_windows.contactList) {
    g_state.rows.Forget();
    g_state.lines.ClearGroups();
    g_state.lines.Layout(g_state.rows);
    g_state.list = g_windows.contactList;
  }
  return g_state.rows;
}

template <class T>
T* CopyOf(const T* data, size_t count) {
  T* copy = new (std::nothrow) T[count ? count : 1];
  if (copy && count) std::memcpy(copy, data, count * sizeof(T));
  return copy;
}

char16_t* CopyOfText(const char16_t* text) { return CopyOf(text, WideLength(text) + 1); }

void ReleaseRecord(ContactRow* record) {
  delete[] record->text;
  delete[] record->item;
  ReleaseContactRecord(record);
}

void ForgetRename(PendingRename& r) {
  delete[] r.before;
  delete[] r.asked;
  delete[] r.item;
}

// What the focus stands on: a contact's record, or a group's header.
struct Focus {
  const ContactRow* contact;
  int group;
};

bool IsOn(const ListLine& line, const Focus& focus) {
  return focus.contact ? line.contact == focus.contact : !line.contact && line.group == focus.group;
}

Focus FocusNow() {
  const int line = int(SendMessageW(g_state.list, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0)));
  if (line < 0 || line >= g_state.lines.LineCount()) return {nullptr, -1};
  const ListLine& at = g_state.lines.Line(line);
  return {at.contact, at.contact ? -1 : at.group};
}

void SetLineState(int line, UINT state) {
  LVITEMW item = {};
  item.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
  item.state = state;
  SendMessageW(g_state.list, LVM_SETITEMSTATE, WPARAM(line), reinterpret_cast<LPARAM>(&item));
}

// Lays the lines out anew and has the control show them; the focus and the selection stay on
// what they were on, wherever its line is now. (The control keeps them by line number.)
void ShowLines(Focus focus) {
  Rows().Settle();
  if (!g_state.lines.Layout(g_state.rows)) g_state.lines.Layout(ContactRows());  // no memory: no lines
  const int count = g_state.lines.LineCount();
  SendMessageW(g_state.list, LVM_SETITEMCOUNT, WPARAM(count), LVSICF_NOSCROLL);
  SetLineState(-1, 0);
  if (focus.contact || focus.group >= 0)
    for (int line = 0; line < count; ++line)
      if (IsOn(g_state.lines.Line(line), focus)) {
        SetLineState(line, LVIS_FOCUSED | LVIS_SELECTED);
        break;
      }
  InvalidateRect(g_state.list, nullptr, TRUE);
  g_state.due = false;
}

// After a change: shown at once, or at the end of the changes under way.
void Changed() {
  Rows();
  g_state.due = true;
  if (!g_state.grouping) ShowLines(FocusNow());
}

// Replaces the row's text, keeping its picture; false without memory (the text stays).
bool SetText(ContactRow* record, const char16_t* text) {
  char16_t* copy = CopyOfText(text);
  if (!copy) return false;
  delete[] record->text;
  record->text = copy;
  g_state.rows.SetKeyText(record->index, text);
  return true;
}

}  // namespace

HWND CreateContactListControl(HWND parent) {
  // One column without a header, as wide as the list (the main window keeps it so): the lines
  // stand one under the other, picture then name, and the list scrolls down only. The
  // control keeps no rows (LVS_OWNERDATA); its label edits are the renames.
  HWND list = CreateWindowExW(0, WC_LISTVIEWW, nullptr,
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_OWNERDATA |
                                  LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_EDITLABELS,
                              0, 0, 0, 0, parent, nullptr, g_windows.instance, nullptr);
  LVCOLUMNW column = {};
  column.mask = LVCF_WIDTH;
  SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  return list;
}

void FillContactLine(NMLVDISPINFOW* info) {
  const int line = info->item.iItem;
  if (line < 0 || line >= g_state.lines.LineCount()) return;
  const ListLine& at = g_state.lines.Line(line);
  if (info->item.mask & LVIF_TEXT && info->item.pszText && info->item.cchTextMax > 0) {
    if (at.contact)
      lstrcpynW(info->item.pszText, AsWide(at.contact->text), info->item.cchTextMax);
    else
      g_state.lines.HeaderText(at.group, AsUnits(info->item.pszText), size_t(info->item.cchTextMax));
  }
  if (info->item.mask & LVIF_IMAGE) info->item.iImage = at.contact ? at.contact->key.image : I_IMAGENONE;
  if (info->item.mask & LVIF_INDENT) info->item.iIndent = 0;
}

LRESULT DrawContactLine(const NMLVCUSTOMDRAW* draw) {
  if (draw->nmcd.dwDrawStage == CDDS_PREPAINT) return CDRF_NOTIFYITEMDRAW;
  if (draw->nmcd.dwDrawStage != CDDS_ITEMPREPAINT || GroupOfLine(int(draw->nmcd.dwItemSpec)) < 0 ||
      !g_windows.headerFont)
    return CDRF_DODEFAULT;
  SelectObject(draw->nmcd.hdc, g_windows.headerFont);
  return CDRF_NEWFONT;
}

int FindContactLine(const NMHDR* notice) {
  const auto* find = reinterpret_cast<const NMLVFINDITEMW*>(notice);
  const wchar_t* letters = find->lvfi.psz;
  const int count = g_state.lines.LineCount();
  const int typed = letters ? int(WideLength(letters)) : 0;
  if (!(find->lvfi.flags & (LVFI_STRING | LVFI_PARTIAL)) || typed == 0 || count == 0) return -1;
  const int start = find->iStart >= 0 && find->iStart < count ? find->iStart : 0;
  for (int k = 0; k < count; ++k) {
    const int line = (start + k) % count;
    const ListLine& at = g_state.lines.Line(line);
    char16_t header[kGroupNameCapacity + 2 * kDecimalTextSize + 4];
    const char16_t* text = at.contact ? at.contact->text : header;
    if (!at.contact) g_state.lines.HeaderText(at.group, header, sizeof header / sizeof header[0]);
    if (int(WideLength(text)) >= typed && CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, AsWide(text),
                                                         typed, letters, typed) == CSTR_EQUAL)
      return line;
  }
  return -1;
}

bool AddContactRow(const wchar_t* text, uint32_t uin, const uint8_t itemIds[4], const uint8_t* item,
                   size_t itemSize) {
  ContactRows& rows = Rows();
  if (!rows.Reserve(rows.Count() + 1)) return false;
  ContactRow* record = NewContactRecord();
  if (!record) return false;
  *record = {};
  record->entry.uin = uin;
  for (int i = 0; i < 4; ++i) record->entry.itemIds[i] = itemIds[i];
  MakeContactSortKey(AsUnits(text), kImageOffline, &record->key);
  record->takesUcs2 = rows.TakesUcs2(uin);
  record->text = CopyOfText(AsUnits(text));
  record->item = item ? CopyOf(item, itemSize) : nullptr;
  record->itemSize = record->item ? itemSize : 0;
  if (!record->text || (item && !record->item)) {
    ReleaseRecord(record);
    return false;
  }
  rows.Insert(record, rows.Count());
  Changed();
  return true;
}

bool AddContactGroup(uint16_t id, const wchar_t* name) {
  Rows();
  if (!g_state.lines.AddGroup(id, AsUnits(name))) return false;
  Changed();
  return true;
}

bool SetContactGroupOrder(const uint16_t* ids, size_t count) {
  Rows();
  const bool set = g_state.lines.SetGroupOrder(ids, count);
  Changed();
  return set;
}

void SetContactListView(bool showGroups, bool hideOffline) {
  Rows();
  g_state.lines.SetShowGroups(showGroups);
  g_state.lines.SetHideOffline(hideOffline);
  Changed();
}

bool SetContactImage(int row, int image) {
  if (!Rows().At(row)) return false;
  Rows().SetImage(row, image);
  Changed();
  return true;
}

bool SetContactPresence(uint32_t uin, int image, bool takesUcs2) {
  // Every row of the Uin: one person listed in two groups shows one presence.
  bool found = false;
  Rows().ForEachRowOfUin(uin, [&](int row) {
    found = true;
    Rows().SetImage(row, image);
    Rows().At(row)->takesUcs2 = takesUcs2;
  });
  if (found) Changed();
  return found;
}

bool ContactTakesUcs2(uint32_t uin) { return Rows().TakesUcs2(uin); }

bool ReadContactRow(int row, wchar_t* text, int capacity, int* image, ContactEntry** entry) {
  ContactRow* record = Rows().At(row);
  if (!record) return false;
  if (text && capacity > 0) lstrcpynW(text, AsWide(record->text), capacity);
  if (image) *image = record->key.image;
  if (entry) *entry = &record->entry;
  return true;
}

bool ReadContactText(int row, wchar_t* text, int capacity) {
  return ReadContactRow(row, text, capacity, nullptr, nullptr);
}

bool ReadContactEntry(int row, ContactEntry* entry) {
  ContactEntry* record = nullptr;
  if (!ReadContactRow(row, nullptr, 0, nullptr, &record)) return false;
  *entry = *record;
  return true;
}

bool ReadContactItem(int row, const uint8_t** item, size_t* size) {
  const ContactRow* record = Rows().At(row);
  if (!record) return false;
  *item = record->item;
  *size = record->itemSize;
  return true;
}

int ContactLineCount() {
  Rows();
  return g_state.lines.LineCount();
}

int ContactOfLine(int line) {
  if (line < 0 || line >= ContactLineCount()) return -1;
  const ContactRow* contact = g_state.lines.Line(line).contact;
  return contact ? contact->index : -1;
}

int GroupOfLine(int line) {
  if (line < 0 || line >= ContactLineCount()) return -1;
  const ListLine& at = g_state.lines.Line(line);
  return at.contact ? -1 : at.group;
}

int LineOfContact(int row) {
  const ContactRow* record = Rows().At(row);
  for (int line = 0; record && line < g_state.lines.LineCount(); ++line)
    if (g_state.lines.Line(line).contact == record) return line;
  return -1;
}

int FocusedContact() {
  return ContactOfLine(
      int(SendMessageW(g_windows.contactList, LVM_GETNEXTITEM, WPARAM(-1), MAKELPARAM(LVNI_FOCUSED, 0))));
}

bool ToggleGroupOfLine(int line) {
  const int group = GroupOfLine(line);
  if (group < 0) return false;
  g_state.lines.SetFolded(group, !g_state.lines.Group(group).folded);
  Changed();
  return true;
}

int FindRowByUin(uint32_t uin) { return Rows().FindUin(uin, nullptr); }

int FindRowByItemIds(const uint8_t itemIds[4]) { return Rows().FindItemIds(itemIds); }

void SortContactList() { Changed(); }

void RemoveContactRow(int row) {
  ContactRow* record = Rows().At(row);
  if (!record) return;
  Focus focus = FocusNow();
  if (focus.contact == record) focus = {nullptr, -1};
  Rows().Remove(row);
  // The lines may point at the record: they are laid out again before it goes, even within
  // a group of changes, so nothing ever draws a released record.
  ShowLines(focus);
  ReleaseRecord(record);
}

void ClearContactList() {
  ContactRows& rows = Rows();
  for (int row = 0; row < rows.Count(); ++row) ReleaseRecord(rows.At(row));
  rows.Forget();
  g_state.lines.ClearGroups();
  for (size_t i = 0; i < g_state.renames.Count(); ++i) ForgetRename(g_state.renames[i]);
  g_state.renames.Clear();
  ShowLines({nullptr, -1});
}

bool StartRename(int row, const wchar_t* text, const uint8_t* sent, size_t sentSize) {
  ContactRow* record = Rows().At(row);
  if (!record) return false;
  PendingRename pending = {
      {}, CopyOfText(record->text), CopyOfText(AsUnits(text)), CopyOf(sent, sentSize), sentSize};
  std::memcpy(pending.itemIds, record->entry.itemIds, 4);
  if (!pending.before || !pending.asked || !pending.item || !g_state.renames.Add(pending)) {
    ForgetRename(pending);
    return false;
  }
  if (!SetText(record, AsUnits(text))) {
    g_state.renames.Truncate(g_state.renames.Count() - 1);
    ForgetRename(pending);
    return false;
  }
  Changed();
  return true;
}

bool FinishRename(bool done, uint32_t* uin, wchar_t* asked, size_t capacity) {
  if (g_state.renames.Count() == 0) return false;
  PendingRename pending = g_state.renames[0];
  for (size_t i = 1; i < g_state.renames.Count(); ++i) g_state.renames[i - 1] = g_state.renames[i];
  g_state.renames.Truncate(g_state.renames.Count() - 1);
  ContactRow* record = Rows().At(FindRowByItemIds(pending.itemIds));
  if (record) {
    *uin = record->entry.uin;
    lstrcpynW(asked, AsWide(pending.asked), int(capacity));
    // The name of the answered rename, whatever later renames showed meanwhile: the later
    // ones are answered after it.
    if (done && SetText(record, pending.asked)) {
      delete[] record->item;
      record->item = pending.item;
      record->itemSize = pending.itemSize;
      pending.item = nullptr;
    } else if (!done) {
      SetText(record, pending.before);
    }
    Changed();
  }
  ForgetRename(pending);
  return record != nullptr;
}

void BeginContactChanges() { g_state.grouping = true; }

void EndContactChanges() {
  g_state.grouping = false;
  if (g_state.due) ShowLines(FocusNow());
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
