// The contact list: the list-view rows that are the program's only store of contacts. Each row
// has a display text and an owned record (a ContactRow, whose ContactEntry is what the rest of
// the program reads) in its item data; the record holds the row's ContactImage, which the
// control asks for when it draws the row. The records are also kept in display order beside
// the control, so lookups and sorts need not walk or re-read the rows.
// The functions work on g_windows.contactList and run on the user-interface thread, the
// session's changes among them (the session's events are taken there).
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

#include "protocol/contact_order.h"

// The records rows own, from the process heap. (ui/contact_records.cpp)
ContactRow* NewContactRecord();
void ReleaseContactRecord(ContactRow* record);

// Inserts a row with `text`, image 2 (offline) and a new record; the caller sorts afterwards.
// false when no record could be allocated or the control refused the row: nothing is added.
// A contact already listed in another group brings its capability along.
bool AddContactRow(const wchar_t* text, uint32_t uin, const uint8_t itemIds[4]);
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
// Answers the control's request for a row's picture (LVN_GETDISPINFOW from
// g_windows.contactList, sent to its parent).
void FillContactPicture(NMLVDISPINFOW* info);
// The row with the keyboard focus, or -1.
int FocusedContact();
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
// Puts the rows in the order of CompareContactRows.
void SortContactList();
// Deletes the row and releases its record; nothing for a row that does not exist.
void RemoveContactRow(int row);
// Deletes every row, releasing each record once.
void ClearContactList();

// Makes the changes until EndContactChanges one piece of work: rows are added without the
// control placing them by their text, the sorts asked for in between become one at the end,
// and the control draws the result once. The order at the end is the one the changes, each
// followed by the sorts asked for, would give. Pairs do not nest.
void BeginContactChanges();
void EndContactChanges();
