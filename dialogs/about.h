// The About window.
#pragma once
#include <windows.h>

// Modal, owned by `owner`; returns when the user closes it.
void ShowAboutBox(HWND owner);

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
