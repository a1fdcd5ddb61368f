// The status and connection commands of the main window: the status menu, Options, Add User,
// About, Website; the end of a session and its sign-on as the session's events tell them, and
// the reconnection that follows a session that dropped by itself.
#pragma once
#include <windows.h>

#include <cstdint>

#include "app/status_table.h"

// A status chosen from a menu: Offline goes offline; any other status is announced at once
// when signed on, becomes the status a sign-on under way announces, or starts a session.
void ChooseStatus(HWND mainWindow, const StatusRow& row);
void GoOffline(HWND mainWindow);
// At start-up, with "Sign on when Tovi starts": signs on in the status the user chose last
// (kept in the settings), as the user's own attempt.
void SignOnAtStart(HWND mainWindow);
void ShowOptions(HWND mainWindow);
void OpenFindAdd(HWND mainWindow);
void ShowAbout(HWND mainWindow);
void OpenHomePage(HWND mainWindow);

// The current session signed on, announcing `word`: the window shows that status (and
// announces the user's choice if it changed meanwhile), and a reconnection is over.
void OnSessionSignedOn(HWND mainWindow, uint16_t word);
// The current session ended by itself (`end` a SessionEnd): the window returns to the Offline
// state, the user is told why (for an attempt that was the user's own, and always for a
// refused login), and a session that was signed on and dropped is tried again: after 5 s,
// then 10, 20, 40 ... at most 5 minutes apart; one that drops within a minute of its sign-on
// counts as a failed attempt.
void OnSessionEnded(HWND mainWindow, uint32_t end, bool signedOn);
// WM_TIMER: the reconnection's countdown, shown in the tray icon's tip.
void OnStatusTimer(HWND mainWindow, WPARAM timer);
