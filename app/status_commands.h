// The status and connection commands of the main window: Online, Offline, Away, NA,
// Invisible, Options, Add User, About, Website; the end of a session the window is told of,
// and the reconnection that follows a session that dropped by itself.
#pragma once
#include <windows.h>

#include "net/session.h"

// Runs one of the commands above (its menu id); any other id does nothing.
void RunStatusCommand(HWND mainWindow, int id);

// The tray icon of a StatusMode value.
int TrayIconOf(int mode);

// UM_SESSIONENDED (net/session.h): a session ended without the user going offline.
// Unless a newer session has started since, the window returns to the Offline state, the
// user is told why (for an attempt the user started), and a session that was signed on and
// dropped is tried again: after 5 s, then 10, 20, 40 ... at most 5 minutes apart.
void OnSessionEnded(HWND mainWindow, WPARAM end, LPARAM signedOn);
// UM_SESSIONSIGNEDON: the current session signed on; a reconnection is over.
void OnSessionSignedOn(HWND mainWindow);
// WM_TIMER: the reconnection's countdown, shown in the tray icon's tip.
void OnStatusTimer(HWND mainWindow, WPARAM timer);
