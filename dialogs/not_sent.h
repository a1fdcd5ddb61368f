// What the directory and authorization windows say when a frame could not go to the server:
// the window then changes nothing, so the screen never shows a step the server never saw.
#pragma once
#include "ui/boxes.h"

inline void TellNotSent(HWND owner) { ShowErrorBox(owner, "Not sent: you are not connected."); }
