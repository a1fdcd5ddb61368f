// What the directory and authorization windows say when a frame could not go to the server:
// the window then changes nothing, so the screen never shows a step the server never saw.
#pragma once
#include <windows.h>

inline void TellNotSent(HWND owner) {
  MessageBoxA(owner, "Not sent: you are not connected.", "Tovi - Error", MB_OK | MB_ICONERROR);
}
