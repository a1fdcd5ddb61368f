// Keys, typing notices and sending of a conversation's input box.
#include "dialogs/conversation_input.h"

#include <richedit.h>

#include "dialogs/conversation.h"
#include "dialogs/conversation_history.h"
#include "dialogs/conversation_view.h"
#include "dialogs/message_window_ids.h"
#include "net/session_link.h"
#include "platform/scoped.h"
#include "platform/wide.h"
#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/entry_time.h"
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

// A paste takes the clipboard's Unicode text alone. The history pane keeps its colours, so a
// copy from it puts rich text on the clipboard beside the Unicode text, and a rich edit, even
// one of plain text, may paste that rich text, in which a code page stands in for the
// characters it lacks (an omega comes back as an O).
bool IsPasteKey(UINT message, WPARAM key) {
  if (message != WM_KEYDOWN) return false;
  return (key == 'V' && GetKeyState(VK_CONTROL) < 0) || (key == VK_INSERT && GetKeyState(VK_SHIFT) < 0);
}

// Enter, Ctrl+Enter and Shift+Enter either send (Send's own command, posted, so the box that
// may tell the user something opens outside the key's handling) or put a line break at the
// caret; which one, "Send with Enter" says. The box claims none of them: the dialog, having no
// default button, turns the key into IDOK, which the window ignores.
LRESULT CALLBACK InputFilter(HWND input, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_PASTE || IsPasteKey(message, wParam)) {
    SendMessageW(input, EM_PASTESPECIAL, CF_UNICODETEXT, 0);
    return 0;
  }
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      const bool control = GetKeyState(VK_CONTROL) < 0;
      const bool shift = GetKeyState(VK_SHIFT) < 0;
      const bool sends = !shift && (g_settings.SendWithEnter ? !control : control);
      if (sends) {
        PostMessageW(GetParent(input), WM_COMMAND, IDC_MESSAGE_SEND, 0);
      } else {
        SendMessageW(input, EM_REPLACESEL, TRUE, LPARAM(L"\r\n"));
        SendMessageW(input, EM_SCROLLCARET, 0, 0);
      }
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
  }
  return CallWindowProcW(g_savedInputProc, input, message, wParam, lParam);
}

bool OnlySpacesAndLineBreaks(const wchar_t* text, size_t length) {
  for (size_t i = 0; i < length; ++i)
    if (text[i] != L' ' && text[i] != L'\r' && text[i] != L'\n') return false;
  return true;
}

}  // namespace

void PrepareInput(HWND window) {
  HWND input = InputOf(window);
  g_savedInputProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(input, GWLP_WNDPROC, LONG_PTR(InputFilter)));
  // Plain text (set while the box is empty and has nothing to undo, as the control requires):
  // what is typed or pasted carries no formatting, which nothing sends anyway.
  SendMessageW(input, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
  SendMessageW(input, EM_SETUNDOLIMIT, kInputUndoSteps, 0);
  // A long paste must not be cut at the rich edit's default 32K.
  SendMessageW(input, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendMessageW(input, EM_SETEVENTMASK, 0, ENM_CHANGE);
}

void OnInputChanged(HWND window) {
  Conversation* record = ConversationOf(window);
  if (!record) return;
  const bool empty = GetWindowTextLengthW(InputOf(window)) == 0;
  record->typing.InputChanged(empty, PartnerOnline(record->uin), TickMilliseconds());
  SendDueNotices(window, *record);
}

void OnTypingTimer(HWND window) {
  if (Conversation* record = ConversationOf(window)) SendDueNotices(window, *record);
}

void SendTyped(HWND window) {
  HWND input = InputOf(window);
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_USECRLF | GTL_NUMCHARS, kUtf16CodePage};
  const LRESULT reported = SendMessageW(input, EM_GETTEXTLENGTHEX, WPARAM(&how), 0);
  Conversation* record = ConversationOf(window);
  if (reported <= 0 || !record) return;
  const size_t capacity = size_t(reported) + 1;
  ScopedHeapBlock<wchar_t> block(capacity * sizeof(wchar_t));
  wchar_t* text = block.Get();
  const size_t length = size_t(GetWindowTextW(input, text, int(capacity)));
  if (length == 0 || OnlySpacesAndLineBreaks(text, length)) return;

  FrameSink* sink = SessionFrameSink();
  if (!sink) return ShowErrorBox(window, kNotConnectedText);
  const uint32_t number = NextSentEntry();
  const SendReceipt receipt = {record->uin, number};
  // The form the text goes in follows the partner's client: UCS-2 when its last presence
  // announced that it reads it.
  if (!SendWideMessageText(*sink, record->uin, AsUnits(text), length, ContactTakesUcs2(record->uin),
                           &receipt))
    return ShowErrorBox(window, kNotTakenText);

  // Shown under the own nickname at the time it went out; history once its receipt comes.
  char16_t name[kOwnNicknameCapacity];
  // Filled by the session thread; a copy cut to the buffer keeps a terminator whatever arrives.
  for (size_t i = 0; i < kOwnNicknameCapacity; ++i) name[i] = g_protocol.OwnNickname[i];
  name[kOwnNicknameCapacity - 1] = 0;
  const HistoryEntry entry = {CurrentUtcSeconds(), HistoryDirection::kOut, name,
                              WideLength(name),    AsUnits(text),          length};
  RememberSent(record->uin, number, entry);
  record->typing.TextSent(TickMilliseconds());
  SetWindowTextW(input, L"");
  SendDueNotices(window, *record);
  ShowEntries(window, &entry, 1);
}
