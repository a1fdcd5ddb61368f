// The contact list: the program's only store of contacts, and the list-view control that shows
// it. Each contact is a row with an owned record (a ContactRow: its ContactEntry, text,
// picture and server-stored item), kept in display order with a lookup by Uin; the rows stand
// under the headers of their groups (protocol/contact_groups.h), and the control shows those
// lines as they are laid out: it holds no row of its own, and asks for each line's text and
// picture when it draws it (FillContactLine).
// A row index here is a place in display order among all the rows, shown or not (a folded
// group's, a hidden offline contact's); a line index is a place in the control.
// The functions work on g_windows.contactList and run on the user-interface thread, the
// session's changes among them (the session's events are taken there).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>

#include "protocol/contact_order.h"

// The records rows own, from the process heap. (ui/contact_records.cpp)
ContactRow* NewContactRecord();
void ReleaseContactRecord(ContactRow* record);

// The control for `parent`: a report list of one column with no header, whose lines are the
// list's. The parent answers its LVN_GETDISPINFO with FillContactLine.
HWND CreateContactListControl(HWND parent);
// Answers the control's request for a line's text, picture and indent (LVN_GETDISPINFOW: a
// Unicode list asks its Unicode parent in the wide form).
void FillContactLine(NMLVDISPINFOW* info);
// Answers the control's NM_CUSTOMDRAW: a group's header is drawn in g_windows.headerFont.
LRESULT DrawContactLine(const NMLVCUSTOMDRAW* draw);
// Answers LVN_ODFINDITEMW, the letters typed into the list: the next line from where the search starts (round
// to the top again) whose text begins with them, whatever their case, or -1.
int FindContactLine(const NMHDR* find);

// Adds a row with `text`, image 2 (offline), a new record and a copy of the contact's item
// record (`item` may be null). false when there was no memory for it: nothing is added.
// A contact already listed in another group brings its capability along.
bool AddContactRow(const wchar_t* text, uint32_t uin, const uint8_t itemIds[4], const uint8_t* item = nullptr,
                   size_t itemSize = 0);
// A group of the server-stored list, and the groups' order (the ids the master group lists).
bool AddContactGroup(uint16_t id, const wchar_t* name);
bool SetContactGroupOrder(const uint16_t* ids, size_t count);
// Whether the lines show the groups' headers, and whether offline contacts are left out.
void SetContactListView(bool showGroups, bool hideOffline);
// Changes only the row's picture; false for a row that does not exist (for example -1).
bool SetContactImage(int row, int image);
// Changes the picture of every row holding the Uin, and whether the contact reads texts sent
// as UCS-2; false when no row holds it.
bool SetContactPresence(uint32_t uin, int image, bool takesUcs2);
// Whether the contact's last presence announced that it reads UCS-2 texts; false for a Uin
// without a row.
bool ContactTakesUcs2(uint32_t uin);
// Reads a row: its text (at most capacity - 1 units, terminated; skipped when `text` is
// null), its image and its record. Any output may be null. false for a row that does not exist.
bool ReadContactRow(int row, wchar_t* text, int capacity, int* image, ContactEntry** entry);
// The same, for callers that want only the text, or a copy of the record.
bool ReadContactText(int row, wchar_t* text, int capacity);
bool ReadContactEntry(int row, ContactEntry* entry);
// The row's item record as received (null and 0 when it has none); false for no row.
bool ReadContactItem(int row, const uint8_t** item, size_t* size);
// The row of the line with the keyboard focus, or -1 (no focus, or a group's header).
int FocusedContact();
// The line the row stands on, or -1 when it is not shown; the row a line shows, or -1 (a
// header); the group whose header a line is, or -1.
int LineOfContact(int row);
int ContactOfLine(int line);
int GroupOfLine(int line);
// How many lines the control shows.
int ContactLineCount();
// Folds a header's group, or unfolds it (the group remembers it). false for a line that is no
// header: nothing changes.
bool ToggleGroupOfLine(int line);
// First row in display order whose record holds the Uin, or -1.
int FindRowByUin(uint32_t uin);
// First row in display order whose record holds all four bytes (group id and item id), or -1.
int FindRowByItemIds(const uint8_t itemIds[4]);
// How the windows name a contact: "Bob (10004)" when the list shows it by a name, else its
// Uin alone. Cut to `capacity` - 1 units.
constexpr size_t kContactNameSize = 80;
void NameContact(uint32_t uin, wchar_t* name, size_t capacity);
// Item ids for a new contact of group `groupId` that no row holds yet.
void NewContactItemIds(const uint8_t groupId[2], uint8_t itemIds[4]);
// Puts the rows in the order of CompareContactRows and shows the lines anew; the focus stays
// on the line it was on.
void SortContactList();
// Deletes the row and releases its record; nothing for a row that does not exist.
void RemoveContactRow(int row);
// Deletes every row, releasing each record once, forgets the groups and the renames waiting.
void ClearContactList();

// A rename the server is asked for: the row shows `text` at once; `sent` is its item record
// as the rename sends it. Renames are answered in the order they were asked. false when there
// was no memory for it: nothing changes.
bool StartRename(int row, const wchar_t* text, const uint8_t* sent, size_t sentSize);
// The oldest rename waiting is answered: when done, the row keeps the new name and the record
// sent; when not, the name it had comes back. Gives the Uin and the name asked for; false when
// no rename waits or its row has gone since.
bool FinishRename(bool done, uint32_t* uin, wchar_t* asked, size_t capacity);

// Makes the changes until EndContactChanges one piece of work: the lines are laid out and
// drawn once, at the end. Pairs do not nest.
void BeginContactChanges();
void EndContactChanges();
