// The main window: contact list, status strip, tray icon, popup menus.
#pragma once
#include <windows.h>

constexpr char kMainWindowClass[] = "ToviWinClass";

extern HWND g_mainWindow;
extern HMENU g_messageEditMenu;
extern HMENU g_historyCopyMenu;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
