// Renaming a contact in place: Rename puts the focused contact's line into edit, Enter sends
// the server-stored item with the new nickname, and the server's answer keeps the name or
// brings the old one back.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include <cstdint>

// Rename: the focused contact's line is edited; nothing for a header or no focus.
void RenameFocused(HWND mainWindow);
// LVN_BEGINLABELEDIT: whether the edit may begin (only Rename begins one, on a contact).
bool MayBeginRename(const NMLVDISPINFOW* info);
// LVN_ENDLABELEDIT: a changed name goes to the server, and the line shows it meanwhile.
void EndRename(HWND mainWindow, const NMLVDISPINFOW* info);
// The server's answer to the oldest rename waiting; a refusal is told.
void AnswerRename(HWND mainWindow, uint16_t code);
