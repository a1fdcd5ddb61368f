// The conversation window: one modeless dialog per contact, with the history of what was
// said, an input box, a label above it, and Send, Close and the User Menu. Each window owns
// the record of its partner; the windows are found by their partner's Uin.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

enum class TypingNotice : uint16_t;  // protocol/typing.h

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The conversation window with `uin`: the open one as it is, or a new one (template 103, no
// owner) shown activated with `activate`, otherwise without activation, so the window the user
// is in keeps the keyboard. A new window opens with the recent past of the conversation. Null
// when it could not be made.
HWND OpenConversation(uint32_t uin, bool activate);

// A received text and when it was sent (seconds since 1970, UTC).
struct IncomingText {
  const wchar_t* text;
  int64_t time;
};
// Received texts for the window's partner, in order, added to the history as one update (one
// drawing, one caption flash) and to the history file.
void AppendReceivedTexts(HWND window, const IncomingText* texts, size_t count);

// How far the partner has got with a text: the label above the input says they are typing
// until they finish, their next text comes, or kTypingShownMs pass without a notice. Nothing
// when no window is open with them.
constexpr UINT kTypingShownMs = 10000;
void ShowTypingNotice(uint32_t uin, TypingNotice notice);
