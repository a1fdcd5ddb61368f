// The Find/Add Contacts window: directory searches by Uin, e-mail or name, whose results fill
// the list of the window that searched, and adding a found person to the contact list.
#pragma once
#include <windows.h>

#include <cstdint>

// Command 40011: a new window each time, without an owner, shown.
HWND OpenFindAddWindow();

// The answers to a search: a row in the list of the window whose search is under way (the
// window that searched last, while it is open), or the box saying nobody was found, owned by
// that window. Nothing when that window has closed.
void AddSearchResultRow(uint32_t uin, const wchar_t* nickname, const wchar_t* first, const wchar_t* last,
                        const wchar_t* email);
void TellNoUsersFound();

INT_PTR CALLBACK FindAddDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
