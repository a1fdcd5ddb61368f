// The program's icon in the notification area. The record behind it is shared by the two
// threads (the session thread turns it to "online" at sign-on), so every change of the record
// and the shell call that follows happen under one lock.
#pragma once
#include <windows.h>

#include "resources/window_messages.h"

// Fills the record afresh (offline icon, tip "Tovi", callbacks to `window`) and adds the icon.
// While the icon exists the shell refuses the add, and the icon shown stays as it is.
void AddTrayIcon(HWND window);
// Loads icon resource `iconId` and shows it in the tray. Safe on either thread.
void SetTrayIcon(int iconId);
// Adds the icon again as it last was (its picture included), for a shell that lost it.
void RestoreTrayIcon();
void RemoveTrayIcon();
// Sets the tip shown over the icon (cut to the record's 64 bytes). Safe on either thread.
void SetTrayTip(const char* tip);
// The tip as it stands, for the tests.
void CopyTrayTip(char tip[64]);
