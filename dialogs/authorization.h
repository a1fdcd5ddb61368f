// The Authorization Request window (someone asks to add the user; grant, refuse, or add them
// back) and the Authorization Reply window (someone answered the user's own request).
#pragma once
#include <windows.h>

#include <cstdint>

// Modeless, without an owner, shown; `frame` is a received SNAC(13,19) or SNAC(13,1B) from its
// FLAP marker, read only while the window opens. Every frame gets a window of its own.
HWND OpenAuthRequestWindow(const uint8_t* frame);
HWND OpenAuthReplyWindow(const uint8_t* frame);

// The request window's procedure. Run it modally with DialogBoxParamA (template 107, lParam
// the frame) and Close ends the modal run; the window from OpenAuthRequestWindow is destroyed.
INT_PTR CALLBACK AuthRequestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AuthReplyDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
