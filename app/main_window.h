// The main window: contact list, status strip, tray icon, popup menus.
#pragma once
#include <windows.h>

#include <type_traits>

#include "ui/tray_icon.h"

constexpr char kMainWindowClass[] = "ToviWinClass";

// Asks the user-interface thread to run the request another thread of this program has left
// for it (see RunOnUiThread). The message carries nothing, so a message from elsewhere can at
// most run a pending request early, never something of its own choosing.
constexpr UINT UM_RUNONUITHREAD = WM_APP + 1;

extern HWND g_mainWindow;
extern HWND g_statusLine;
// The popup menus; the conversation window tracks the last two with itself as the owner.
extern HMENU g_trayMenu;
extern HMENU g_statusMenu;
extern HMENU g_contactMenu;
extern HMENU g_messageEditMenu;
extern HMENU g_historyCopyMenu;

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Registers "ToviWinClass": this procedure, icon 16, the arrow cursor, the button-face
// background and menu 303. Needs g_instance.
void RegisterToviWinClass();
// Creates the main window, a top-most tool window titled "Tovi", at the given place and size
// (CW_USEDEFAULT lets the system choose the place). The caller keeps the handle in g_mainWindow.
HWND CreateMainWindow(int x, int y, int width, int height);

// Re-lays out the main window and rewrites the status strip from StatusMode; from either
// thread (it posts WM_SIZE 0, 0).
void RefreshStatusLine();

// Hide/Show: a normally shown window hides to the tray, a minimised one is restored, any other
// (maximised) is left alone.
void ToggleMainWindow(HWND window);

// Exit: releases the image list, the menus, the tray icon and the font, and posts the quit
// message. Also what the window's destruction does; running it twice releases nothing twice.
void ShutDownMainWindow();

// Runs work(context) on the user-interface thread and returns when it has finished: a plain
// call there, otherwise one SendMessage to the main window. A sequence of contact-list
// operations done inside one `work` is one unit: no other change of the list comes between.
void RunOnUiThread(void (*work)(void* context), void* context);

template <class Work>
void RunOnUiThread(Work&& work) {
  using Callable = std::remove_reference_t<Work>;
  RunOnUiThread([](void* context) { (*static_cast<Callable*>(context))(); }, static_cast<void*>(&work));
}
