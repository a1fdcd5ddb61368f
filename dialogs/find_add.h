// The Find/Add Contacts window: directory searches by Uin, e-mail or name, whose results the
// session writes into its list, and adding a found person to the contact list.
#pragma once
#include <windows.h>

// Command 40011: a new window each time, without an owner, shown. The window opened last
// owns g_windows.searchResultList.
HWND OpenFindAddWindow();

INT_PTR CALLBACK FindAddDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
