// Keys, typing notices and sending of a conversation's input box.
#include "dialogs/conversation_input.h"

#include <richedit.h>

#include "dialogs/conversation.h"
#include "dialogs/conversation_history.h"
#include "dialogs/conversation_view.h"
#include "dialogs/message_window_ids.h"
#include "net/session_link.h"
#include "platform/scoped.h"
#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/entry_time.h"
#include "util/code_page.h"
#include "util/text.h"

namespace {

// Every input box is a rich edit of the same class, so one saved procedure serves them all.
WNDPROC g_savedInputProc;

constexpr char kNotConnectedText[] = "The message was not sent: you are not connected.";
constexpr char kNotTakenText[] =
    "The message was not sent: the connection is not taking data. It is still in the box below.";
// What the user can undo in the input box: enough for typing, bounded for a long session.
constexpr WPARAM kInputUndoSteps = 100;

HWND InputOf(HWND window) { return GetDlgItem(window, IDC_MESSAGE_INPUT); }

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

// Whether the partner is told of the user's typing: only a contact the list shows online,
// while a session is up.
bool PartnerOnline(uint32_t uin) {
  int image = kImageOffline;
  return SessionFrameSink() && ReadContactRow(FindRowByUin(uin), nullptr, 0, &image, nullptr) &&
         image != kImageOffline;
}

void SendNotice(uint32_t uin, TypingNotice notice) {
  FrameSink* sink = SessionFrameSink();
  uint8_t frame[kTypingNoticeFrameMax];
  const size_t size = BuildTypingNoticeFrame(frame, sizeof frame, uin, notice);
  if (sink && size) StampAndSend(*sink, frame, size);  // a notice lost is no loss
}

// Sends what the notifier has due now, and sets the timer for when it has more.
void SendDueNotices(HWND window, Conversation& record) {
  const uint64_t now = TickMilliseconds();
  TypingNotice notice;
  while (record.typing.Next(now, &notice)) SendNotice(record.uin, notice);
  const uint64_t due = record.typing.NextDue(now);
  if (due == 0)
    KillTimer(window, kTypingTimer);
  else
    SetTimer(window, kTypingTimer, UINT(due > now ? due - now : 1), nullptr);
}

// Enter, Ctrl+Enter and Shift+Enter either send (Send's own command, posted, so the box that
// may tell the user something opens outside the key's handling) or put a line break at the
// caret; which one, "Send with Enter" says. The box claims none of them: the dialog, having no
// default button, turns the key into IDOK, which the window ignores.
LRESULT CALLBACK EnterFilter(HWND input, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool sends = !shift && (g_settings.SendWithEnter ? !control : control);
      if (sends) {
        PostMessageA(GetParent(input), WM_COMMAND, IDC_MESSAGE_SEND, 0);
      } else {
        SendMessageA(input, EM_REPLACESEL, TRUE, LPARAM("\r\n"));
        SendMessageA(input, EM_SCROLLCARET, 0, 0);
      }
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
  }
  return CallWindowProcA(g_savedInputProc, input, message, wParam, lParam);
}

bool OnlySpacesAndLineBreaks(const char* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != ' ' && text[i] != '\r' && text[i] != '\n') return false;
  return true;
}

// The text in UTF-16, as the history keeps it; `out` has room for `length` units.
size_t Wide(const char* text, size_t length, char16_t* out) {
  return AnsiToUtf16(reinterpret_cast<const uint8_t*>(text), length, out, length);
}

}  // namespace

void PrepareInput(HWND window) {
  HWND input = InputOf(window);
  g_savedInputProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(input, GWLP_WNDPROC, LONG_PTR(EnterFilter)));
  // Plain text: what is pasted comes without its formatting, which nothing sends anyway.
  SendMessageA(input, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO, 0);
  SendMessageA(input, EM_SETUNDOLIMIT, kInputUndoSteps, 0);
  // A long paste must not be cut at the rich edit's default 32K.
  SendMessageA(input, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessageA(input, EM_SETEVENTMASK, 0, ENM_CHANGE);
}

void OnInputChanged(HWND window) {
  Conversation* record = ConversationOf(window);
  if (!record) return;
  const bool empty = GetWindowTextLengthA(InputOf(window)) == 0;
  record->typing.InputChanged(empty, PartnerOnline(record->uin), TickMilliseconds());
  SendDueNotices(window, *record);
}

void OnTypingTimer(HWND window) {
  if (Conversation* record = ConversationOf(window)) SendDueNotices(window, *record);
}

void SendTyped(HWND window) {
  HWND input = InputOf(window);
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_USECRLF | GTL_NUMBYTES, CP_ACP};
  const LRESULT reported = SendMessageA(input, EM_GETTEXTLENGTHEX, WPARAM(&how), 0);
  Conversation* record = ConversationOf(window);
  if (reported <= 0 || !record) return;
  const size_t capacity = size_t(reported) + 1;
  ScopedHeapBlock<char> block(capacity);
  char* text = block.Get();
  const size_t length = size_t(GetWindowTextA(input, text, int(capacity)));
  if (length == 0 || OnlySpacesAndLineBreaks(text, length)) return;

  FrameSink* sink = SessionFrameSink();
  if (!sink) return ShowErrorBox(window, kNotConnectedText);
  const uint32_t number = NextSentEntry();
  const SendReceipt receipt = {record->uin, number};
  if (SendMessageText(*sink, record->uin, text, length, IsLeadByte, &receipt) == 0)
    return ShowErrorBox(window, kNotTakenText);

  // Shown under the own nickname at the time it went out; history once its receipt comes.
  char nickname[sizeof g_protocol.OwnNickname];
  // Filled by the session thread; a copy cut to the buffer keeps a terminator whatever arrives.
  CopyBytes(nickname, g_protocol.OwnNickname, sizeof nickname - 1);
  char16_t name[sizeof nickname];
  ScopedHeapBlock<char16_t> wide(length * sizeof(char16_t));
  const HistoryEntry entry = {
      CurrentUtcSeconds(), HistoryDirection::kOut,        name, Wide(nickname, TextLength(nickname), name),
      wide.Get(),          Wide(text, length, wide.Get())};
  RememberSent(record->uin, number, entry);
  record->typing.TextSent(TickMilliseconds());
  SetWindowTextA(input, "");
  SendDueNotices(window, *record);
  ShowEntries(window, &entry, 1);
}
