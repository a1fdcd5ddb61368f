// The conversation windows' registry by Uin and their records, and the names a conversation
// shows and files its history by.
#include "dialogs/conversation.h"

#include "platform/wide.h"
#include "protocol/settings.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/text.h"
#include "util/unicode.h"

namespace {

// The open conversations, one per Uin.
UinWindows g_conversations;

}  // namespace

HWND FindConversation(uint32_t uin) { return g_conversations.Find(uin); }

uint32_t ConversationUin(HWND window) { return g_conversations.UinOf(window); }

Conversation* ConversationOf(HWND window) {
  return ConversationUin(window) ? reinterpret_cast<Conversation*>(GetWindowLongPtrW(window, GWLP_USERDATA))
                                 : nullptr;
}

// The record is the window's user data.
void RegisterConversation(HWND window, uint32_t uin) {
  SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(new Conversation(uin)));
  SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(uin));
  g_conversations.Add(uin, window);
  AddModelessWindow(window);
}

void UnregisterConversation(HWND window) {
  RemoveModelessWindow(window);
  delete ConversationOf(window);
  g_conversations.Remove(window);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

size_t PartnerName(uint32_t uin, char16_t (&name)[kPartnerNameSize]) {
  if (ReadContactText(FindRowByUin(uin), AsWide(name), int(kPartnerNameSize))) return WideLength(name);
  char digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  WidenAscii(digits, name, kPartnerNameSize);
  return WideLength(name);
}

uint32_t OwnUinNumber() {
  uint32_t uin = 0;
  return ParseUin(g_settings.OwnUinText, TextLength(g_settings.OwnUinText), &uin) ? uin : 0;
}
