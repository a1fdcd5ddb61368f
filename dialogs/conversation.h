// What a conversation window owns, shared by the files that make up the window: its partner,
// the typing notices both ways, and where the entries its history pane still shows begin.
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

// The record of a conversation window; null for any other window.
Conversation* ConversationOf(HWND window);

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
