// The conversation window: one modeless dialog per contact, with the history of what was
// said, an input box, and Send and Close. Each window owns the record of its partner; the
// windows are found by their partner's Uin.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The open conversation window with `uin`, or null.
HWND FindConversation(uint32_t uin);
// The partner's Uin of a conversation window; 0 for any other window.
uint32_t ConversationUin(HWND window);
// The conversation window with `uin`: the open one as it is, or a new one (template 103, no
// owner) shown activated with `activate`, otherwise without activation, so the window the user
// is in keeps the keyboard. Null when it could not be made.
HWND OpenConversation(uint32_t uin, bool activate);

// Received texts for the window's partner, in order, added to the history as one update (one
// drawing, one caption flash).
void AppendReceivedTexts(HWND window, const wchar_t* const* texts, size_t count);

// What became of a text the window handed to the connection (its receipt's entry): all of its
// bytes are on the wire, or the session ended before; the window then says so in its history.
void MarkTextWritten(uint32_t uin, uint32_t entry);
void TellTextNotSent(uint32_t uin, uint32_t entry);
