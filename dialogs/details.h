// The User Details window: asks the directory for one contact's short information; the
// session writes the answer's fields into it while it is g_windows.currentDetailsWindow.
#pragma once
#include <windows.h>

#include <cstdint>

// Modal, owned by `owner`; returns when the user closes it.
void ShowDetailsDialog(HWND owner, uint32_t uin);

INT_PTR CALLBACK DetailsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
