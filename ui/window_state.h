// The program's windows and what they share: handles made at start-up and by the main
// window's creation, read by every window. Owned by the user-interface thread; the session
// reaches the windows only through its event queue. What belongs to one window (a
// conversation's partner, the Uin a details window asked about) is that window's own record.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstddef>
#include <cstdint>

#include "util/growable.h"

struct WindowState {
  HINSTANCE instance;
  HWND mainWindow;
  HWND statusLine;
  // The list-view control of the contacts (the main window's child; a test may put any list
  // view here).
  HWND contactList;
  HIMAGELIST contactImages;
  HFONT statusFont;
  HFONT headerFont;  // the contact list's font in bold, for the groups' headers
  // The popup menus (popups of popupMenus but the status popup); the conversation window
  // tracks the last three with itself as the owner.
  HMENU popupMenus;
  HMENU trayMenu;
  HMENU statusMenu;
  HMENU contactMenu;
  HMENU messageEditMenu;
  HMENU historyCopyMenu;
  HMENU userMenu;
  // What the shell broadcasts when the task bar is created (again); 0 until the window exists.
  UINT taskbarCreated;
};

extern WindowState g_windows;

// The modeless dialogs (conversations, Find/Add, authorization windows): the message loop
// gives the active one its dialog keys (Tab, Enter, Esc, Alt+letter).
void AddModelessWindow(HWND window);
void RemoveModelessWindow(HWND window);
bool IsModelessWindow(HWND window);

// Where a resizable window puts a control, in pixels of its client area.
struct ControlPlace {
  int id, x, y, width, height;
};
// Moves each control of `window` to its place, redrawn.
void PlaceControls(HWND window, const ControlPlace* places, size_t count);

// Windows found by the Uin they belong to, one a Uin: the conversations, the History windows.
// Each is listed while it is open; the list is looked through, never the windows.
class UinWindows {
 public:
  void Add(uint32_t uin, HWND window);
  void Remove(HWND window);
  // The window of `uin`, or null.
  HWND Find(uint32_t uin) const;
  // The Uin of `window`, or 0 when it is not listed.
  uint32_t UinOf(HWND window) const;

 private:
  struct Slot {
    uint32_t uin;
    HWND window;
  };
  Growable<Slot, 8> slots_;
};
