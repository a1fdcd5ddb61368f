// Menu commands arriving at the main window as WM_COMMAND: each command once, with what it
// does.
#pragma once
#include <windows.h>

// Runs command `id` (lParam of its WM_COMMAND in `lParam`); unknown ids do nothing.
void RunCommand(HWND mainWindow, int id, LPARAM lParam);
