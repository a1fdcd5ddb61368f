// Where the windows Tovi opens for the user stand: near the main window, never over its corner.
#pragma once
#include <windows.h>

// Moves a window just opened beside the main window (to its right where the screen has room,
// else to its left), each one a step lower and further out than the last (cascaded, starting
// again after a few), and wholly on the work area of the main window's screen. Its size stays.
void PlaceNearMainWindow(HWND window);
// The window placed last.
HWND LastPlacedWindow();
