// The program's icon in the notification area. Kept by the user-interface thread only: its
// record is the icon as it stands (picture and tip), so a shell that lost it gets it back
// exactly as it was.
#pragma once
#include <windows.h>

#include "protocol/reconnect_rule.h"
#include "resources/window_messages.h"

// Fills the record afresh (offline icon, tip "Tovi", callbacks to `window`) and adds the icon.
void CreateTrayIcon(HWND window);
// Shows icon resource `iconId` in the tray.
void SetTrayIcon(int iconId);
// Adds the icon again as it stands (a shell that started again, or the window hidden to the
// tray): its picture and tip are kept. Nothing after RemoveTrayIcon.
void RestoreTrayIcon();
void RemoveTrayIcon();
// Sets the tip shown over the icon (cut to kTrayTipSize - 1 units, never inside a pair).
void SetTrayTip(const wchar_t* tip);
// The tip and the icon resource as they stand, for the tests.
void CopyTrayTip(wchar_t tip[kTrayTipSize]);
int TrayIconId();
