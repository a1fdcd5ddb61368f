// The program's windows and what they share: handles made at start-up and by the main
// window's creation, read by every window and by the session's hand-offs. Owned by the
// user-interface thread; the session thread reaches them only through it.
#pragma once
#include <windows.h>
#include <commctrl.h>

struct WindowState {
  HINSTANCE instance;
  HWND mainWindow;
  HWND statusLine;
  // The list-view control of the contacts (the main window's child; a test may put any list
  // view here).
  HWND contactList;
  HIMAGELIST contactImages;
  HFONT statusFont;
  // The popup menus; the conversation window tracks the last two with itself as the owner.
  HMENU trayMenu;
  HMENU statusMenu;
  HMENU contactMenu;
  HMENU messageEditMenu;
  HMENU historyCopyMenu;
  // What the shell broadcasts when the task bar is created (again); 0 until the window exists.
  UINT taskbarCreated;

  // The conversation window that last became active; the message loop gives it dialog keys.
  HWND activeMessageWindow;
  // The conversation window most recently created or found for a Uin.
  HWND currentMessageWindow;
  // The open User Details window, or 0.
  HWND currentDetailsWindow;
  // The result list of the Find/Add window that last opened, or 0.
  HWND searchResultList;
};

extern WindowState g_windows;
