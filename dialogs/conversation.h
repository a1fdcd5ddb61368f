// What a conversation window owns, shared by the files that make up the window: its partner,
// the typing notices both ways, and where the entries its history pane still shows begin; the
// registry that finds the windows by Uin; the names the window shows and files by.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "protocol/typing.h"
#include "util/growable.h"

struct Conversation {
  explicit Conversation(uint32_t partner) : uin(partner) {}
  uint32_t uin;
  TypingNotifier typing;            // what the partner is told while the user types
  bool partnerTyping = false;       // the label says the partner is typing
  bool historyFailureTold = false;  // "History could not be saved." is said once a window
  Growable<LONG> entryStarts;       // pane positions where the entries it shows begin, in order
};

// The open conversation window with `uin`, or null.
HWND FindConversation(uint32_t uin);
// The partner's Uin of a conversation window; 0 for any other window.
uint32_t ConversationUin(HWND window);
// The record of a conversation window; null for any other window.
Conversation* ConversationOf(HWND window);
// A new conversation window takes its record and is listed under its partner's Uin (the
// dialog's own value holds the Uin too, as the program has always kept it there for whoever
// looks at its windows); a closing one gives both up.
void RegisterConversation(HWND window, uint32_t uin);
void UnregisterConversation(HWND window);

// The rich edit's code page word for UTF-16, in which both boxes are read.
constexpr UINT kUtf16CodePage = 1200;

// The window's timers.
constexpr UINT_PTR kTypingTimer = 1;         // the next typing notice the partner is due
constexpr UINT_PTR kPartnerTypingTimer = 2;  // the partner's notice has gone stale

// Room for a partner's name: the row's text cut to 47 characters, as the window always took it.
constexpr size_t kPartnerNameSize = 48;
// The partner's name as the window shows it, looked up each time so a renamed or newly added
// contact shows its current name: the row's text, or the Uin in decimal. Returns its length.
size_t PartnerName(uint32_t uin, char16_t (&name)[kPartnerNameSize]);
// The user's own Uin as the histories are named by it; 0 when none is set.
uint32_t OwnUinNumber();
