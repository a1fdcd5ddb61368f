// The Authorization Request window (someone asks to add the user; grant, refuse, or add them
// back) and the Authorization Reply window (someone answered the user's own request). Each
// window owns the requester's Uin; a request window is found by it, so a second request from
// the same person brings up the window already open.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Modeless, without an owner, shown without taking the keyboard; `frame` is a received
// SNAC(13,19) or SNAC(13,1B) from its FLAP marker, read only while the window opens. A
// request from a Uin whose request window is open flashes that window instead.
HWND OpenAuthRequestWindow(const uint8_t* frame);
HWND OpenAuthReplyWindow(const uint8_t* frame);

// A request that came as a message: the request window run modally, owned by `owner` (a
// notice of the queue in ui/boxes.h, so one shows at a time). `frame` is laid out as a
// SNAC(13,19), `size` bytes.
void ShowAuthRequestNotice(HWND owner, const void* frame, size_t size);

INT_PTR CALLBACK AuthRequestDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK AuthReplyDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
