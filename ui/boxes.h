// The program's error box, the one way every window tells the user something went wrong.
#pragma once
#include <windows.h>

// Caption "Tovi - Error", an OK button and, unless `icon` says otherwise, the error icon
// (the directory's answers show none). Returns when the user has closed it.
void ShowErrorBox(HWND owner, const char* text, UINT icon = MB_ICONERROR);
