// The user's own presence: one row per status, with everything that shows or sends it, and
// the one place it changes.
#pragma once
#include <windows.h>

#include <cstdint>

enum class Status : uint8_t {
  kOnline,
  kFreeForChat,
  kAway,
  kNotAvailable,
  kOccupied,
  kDoNotDisturb,
  kInvisible,
  kOffline,
};

struct StatusRow {
  Status status;
  int menuId;
  uint16_t word;         // what the server is told (nothing is sent for Offline)
  int trayIcon;          // icon resource id
  const wchar_t* strip;  // the status strip's text
  const wchar_t* label;  // the status menus' item
  const wchar_t* tip;    // the tray icon's tip
};

const StatusRow& RowOf(Status status);
// The row of a status menu command, or null.
const StatusRow* RowOfMenuId(int id);
// The row whose word a sign-on announced; Online for a word the table does not hold.
const StatusRow& RowOfWord(uint16_t word);

// The status as the windows show it; Offline until a sign-on completes.
Status CurrentStatus();
// Changes it, and with it the strip's text, the tray icon and its tip, and the check mark in
// every status menu. User-interface thread only.
void SetStatus(Status status);
// The tip of the status as it stands, for whoever wrote another tip over it meanwhile.
void RestoreStatusTip();
// Appends the status items, in the table's order, to `menu`, whose check mark SetStatus keeps
// from now on (at most a few menus: the menu bar's, the popup's, the tray's).
void FillStatusMenu(HMENU menu);
// The menus are going: SetStatus no longer marks them.
void ForgetStatusMenus();
