// The main window: contact list, status strip, tray icon, popup menus.
#pragma once
#include <windows.h>

#include "ui/tray_icon.h"
#include "ui/window_state.h"

constexpr wchar_t kMainWindowClass[] = L"ToviWinClass";

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "ToviWinClass": this procedure, icon 16, the arrow cursor, the button-face
// background and menu 303. Needs g_windows.instance.
void RegisterToviWinClass();
// Creates the main window, a top-most tool window titled "Tovi", at the given place and size
// (CW_USEDEFAULT lets the system choose the place). The caller keeps the handle in g_windows.mainWindow.
HWND CreateMainWindow(int x, int y, int width, int height);

// Hide/Show: a normally shown window hides to the tray, a minimised one is restored, any other
// (maximised) is left alone.
void ToggleMainWindow(HWND window);

// Exit: releases the image list, the menus, the tray icon and the font, and posts the quit
// message. Also what the window's destruction does; running it twice releases nothing twice.
void ShutDownMainWindow();
