// The commands on the focused contact (Send Message, View User Details, Delete User) and the
// main window's handling of what the session thread hands to the windows.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "resources/window_messages.h"

// Finds the conversation window bound to `uin`, or creates, shows and binds one (activated
// only with `activate`); either way it is g_windows.currentMessageWindow afterwards. An existing window
// is neither shown nor activated.
void OpenMessageWindow(uint32_t uin, bool activate = true);

// Texts received from `uin`, in order, added to its conversation window as one update; the
// window is opened when there is none, and then appears without activation when another
// window is active: a received text never takes the keyboard. The texts may be rewritten.
void ShowReceivedTexts(uint32_t uin, char* const* texts, size_t count);

// Commands IDM_SEND_MESSAGE, IDM_USER_DETAILS and IDM_DELETE_USER (and the list's double
// click, which is Send Message). With no focused contact they do nothing.
void RunContactCommand(HWND mainWindow, int id);

// UM_INCOMINGTEXT, UM_AUTHREQUEST and UM_AUTHREPLY; returns the message's result.
LRESULT HandleSessionNotice(HWND mainWindow, UINT message, WPARAM wParam, LPARAM lParam);
