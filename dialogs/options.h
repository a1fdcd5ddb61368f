// The Options dialog: Uin, password and the kind of login, the login server, the SOCKS4 proxy
// and the preferences, saved to the settings.
#pragma once
#include <windows.h>

// Modal, owned by `owner`; returns when the user has saved or cancelled.
void ShowOptionsDialog(HWND owner);

INT_PTR CALLBACK OptionsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
