// The User Details window: asks the directory for one contact's short information and shows
// the answer when it comes. The window owns the Uin it asked about.
#pragma once
#include <windows.h>

#include <cstdint>

// Modal, owned by `owner`; returns when the user closes it.
void ShowDetailsDialog(HWND owner, uint32_t uin);
// The answer the open details window waits for, its four fields as shown; nothing when no
// details window is open.
void FillDetails(const wchar_t* nickname, const wchar_t* first, const wchar_t* last, const wchar_t* email);

INT_PTR CALLBACK DetailsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
