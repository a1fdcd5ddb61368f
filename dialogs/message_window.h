// The conversation window: one modeless dialog per contact, with the history of what was
// said, an input box, and Send and Close.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

// Sent by whoever opens a conversation: lParam is the partner's Uin.
constexpr UINT UM_BINDUIN = WM_USER + 0x102;  // 0x502
// lParam points to a received NUL-terminated text, already in the ANSI code page.
constexpr UINT UM_APPENDTEXT = WM_USER + 0x103;  // 0x503

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Creates a conversation window from template 103, with no owner. With `activate` it is shown
// and activated as the template has it; without, it appears without activation, so the window
// the user is in keeps the keyboard. Null when it could not be made.
HWND CreateMessageWindow(bool activate);

// Received texts for the window's partner, in order, added to the history as one update (one
// drawing, one caption flash), as UM_APPENDTEXT adds one. The texts may be rewritten in place.
void AppendReceivedTexts(HWND window, char* const* texts, size_t count);

// Finds the open conversation window bound to `uin`; when there is one it becomes
// g_currentMessageWindow and the answer is true, otherwise g_currentMessageWindow is kept.
bool FindMessageWindow(uint32_t uin);
