// The conversation window: one modeless dialog per contact, with the history of what was
// said, an input box, and Send and Close.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "resources/window_messages.h"

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a conversation window from template 103, with no owner. With `activate` it is shown
// and activated as the template has it; without, it appears without activation, so the window
// the user is in keeps the keyboard. Null when it could not be made.
HWND CreateMessageWindow(bool activate);

// Received texts for the window's partner, in order, added to the history as one update (one
// drawing, one caption flash), as UM_APPENDTEXT adds one. The texts may be rewritten in place.
void AppendReceivedTexts(HWND window, char* const* texts, size_t count);

// Finds the open conversation window bound to `uin`; when there is one it becomes
// g_windows.currentMessageWindow and the answer is true, otherwise g_windows.currentMessageWindow is kept.
bool FindMessageWindow(uint32_t uin);
