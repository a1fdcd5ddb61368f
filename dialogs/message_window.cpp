// The conversation window: shows received texts under the partner's name, sends what the user
// types as MessageFrames on the session (in the form the partner's client reads) and echoes it
// under the own nickname. Its boxes are Unicode rich edits, so every character typed, pasted or
// received is kept as it is. Nothing typed is
// thrown away: what could not be handed to the connection stays in the input box and the user
// is told; what was handed over but never reached the wire is named in the history. Each
// window owns a record (its partner, the texts still on their way), and a registry finds the
// window of a Uin.
#include "dialogs/message_window.h"

#include <richedit.h>
#include <windowsx.h>

#include <initializer_list>

#include "dialogs/message_window_ids.h"
#include "net/session_link.h"
#include "platform/scoped.h"
#include "platform/wide.h"
#include "protocol/history_lines.h"
#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/growable.h"

namespace {

// Every input box is a rich edit of the same class, so one saved procedure serves them all.
WNDPROC g_savedInputProc;

constexpr size_t kPartnerNameSize = 48;
constexpr char kNotConnectedText[] = "The message was not sent: you are not connected.";
constexpr char kNotTakenText[] =
    "The message was not sent: the connection is not taking data. It is still in the box below.";
// The rich edit's code page word for UTF-16.
constexpr UINT kUtf16CodePage = 1200;

// A text handed to the connection whose bytes are not all on the wire yet: its number and its
// first words, to name it should it never get there.
struct Pending {
  uint32_t entry;
  wchar_t start[40];
};

// What a conversation window owns: its partner and the texts on their way.
struct Conversation {
  uint32_t uin;
  uint32_t nextEntry = 1;
  Growable<Pending, 4> pending;
  explicit Conversation(uint32_t partner) : uin(partner) {}
};

// The open conversations, one per Uin.
struct Slot {
  uint32_t uin;
  HWND window;
};
Growable<Slot, 8> g_conversations;

// The record is the window's user data; the dialog's own value holds the partner's Uin, as
// the program has always kept it there for whoever looks at its windows.
Conversation* RecordOf(HWND window) {
  return reinterpret_cast<Conversation*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

uint32_t BoundUin(HWND window) {
  const Conversation* record = RecordOf(window);
  return record ? record->uin : 0;
}

void Register(HWND window, uint32_t uin) {
  SetWindowLongPtrW(window, GWLP_USERDATA, LONG_PTR(new Conversation(uin)));
  SetWindowLongPtrW(window, DWLP_USER, LONG_PTR(uin));
  g_conversations.Add({uin, window});
  AddModelessWindow(window);
}

void Unregister(HWND window) {
  RemoveModelessWindow(window);
  for (size_t i = 0; i < g_conversations.Count(); ++i) {
    if (g_conversations[i].window != window) continue;
    g_conversations[i] = g_conversations[g_conversations.Count() - 1];
    g_conversations.Truncate(g_conversations.Count() - 1);
    break;
  }
  delete RecordOf(window);
  SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

// The row's text when the partner has a row, looked up each time so a renamed or newly added
// contact shows its current name; otherwise the Uin in decimal.
void PartnerName(uint32_t uin, wchar_t (&name)[kPartnerNameSize]) {
  if (ReadContactText(FindRowByUin(uin), name, int(kPartnerNameSize))) return;
  wchar_t digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  size_t used = 0;
  AppendWide(name, kPartnerNameSize, &used, digits);
}

// An empty selection after the last character. Rich edit positions count a line break as
// one character and a surrogate pair as two, which is what the plain unit count gives.
void CaretToEnd(HWND edit) {
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_NUMCHARS, kUtf16CodePage};
  const LONG end = LONG(SendMessageW(edit, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
  CHARRANGE range = {end, end};
  SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&range));
}

void InsertAtCaret(HWND edit, const wchar_t* text) {
  SendMessageW(edit, EM_REPLACESEL, FALSE, LPARAM(text));  // not undoable
}

void ScrollToEnd(HWND edit) { SendMessageW(edit, WM_VSCROLL, SB_BOTTOM, 0); }

// The user is taken back to the input box only in the window they are in: the focus given to
// a control of another window would activate that window and take the keyboard from the one
// they are typing in.
void InputFocusIfActive(HWND window) {
  if (GetActiveWindow() != window) return;
  SetFocus(GetDlgItem(window, IDC_MESSAGE_HISTORY));
  SetFocus(GetDlgItem(window, IDC_MESSAGE_INPUT));
}

// The history is drawn once for a whole update, not once per piece or per entry: each redraw
// of a rich edit costs tens of milliseconds, and a burst of messages would keep the window busy.
void BeginHistoryUpdate(HWND history) {
  SendMessageW(history, WM_SETREDRAW, FALSE, 0);
  CaretToEnd(history);
}

void EndHistoryUpdate(HWND window, HWND history) {
  SendMessageW(history, WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bar the new lines may have brought was not drawn meanwhile.
  RedrawWindow(history, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  ScrollToEnd(history);
  InputFocusIfActive(window);
}

// One history entry: who, a line break, the text in history lines, a line break. Handed to
// `put` in pieces, as LayHistoryText hands on the text.
void LayEntry(const wchar_t* who, const wchar_t* text, HistoryPieceSink put, void* context) {
  put(context, AsUnits(who), WideLength(who));
  put(context, u":\r\n", 3);
  LayHistoryText(AsUnits(text), WideLength(text), put, context);
  put(context, u"\r\n", 2);
}

void CountPiece(void* total, const char16_t*, size_t length) { *static_cast<size_t*>(total) += length; }

void CopyPiece(void* at, const char16_t* piece, size_t length) {
  wchar_t*& to = *static_cast<wchar_t**>(at);
  for (size_t i = 0; i < length; ++i) *to++ = wchar_t(piece[i]);
}

// The entries of all the texts, one after another in one text, so the history takes them in
// one insertion.
void InsertEntries(HWND history, const wchar_t* who, const wchar_t* const* texts, size_t count) {
  size_t units = 1;
  for (size_t i = 0; i < count; ++i) LayEntry(who, texts[i], CountPiece, &units);
  ScopedHeapBlock<wchar_t> block(units * sizeof(wchar_t));
  wchar_t* joined = block.Get();
  wchar_t* at = joined;
  for (size_t i = 0; i < count; ++i) LayEntry(who, texts[i], CopyPiece, &at);
  *at = 0;
  InsertAtCaret(history, joined);
}

void AppendEntry(HWND window, const wchar_t* who, const wchar_t* text) {
  HWND history = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  BeginHistoryUpdate(history);
  InsertEntries(history, who, &text, 1);
  EndHistoryUpdate(window, history);
}

void Bind(HWND window, uint32_t uin) {
  Register(window, uin);
  wchar_t name[kPartnerNameSize];
  PartnerName(uin, name);
  SetWindowTextW(window, name);
}

// Received texts for this window, in order, as one update: one drawing, one flash. The texts
// come already in UTF-16: the session decoded each once, as it does every received text.
void AppendReceived(HWND window, const wchar_t* const* texts, size_t count) {
  if (count == 0) return;
  wchar_t name[kPartnerNameSize];
  PartnerName(BoundUin(window), name);
  HWND history = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  BeginHistoryUpdate(history);
  InsertEntries(history, name, texts, count);
  EndHistoryUpdate(window, history);
  FlashWindow(window, TRUE);
}

// Remembers a text on its way, to name it should it never reach the wire.
uint32_t Remember(Conversation& record, const wchar_t* text) {
  Pending pending = {record.nextEntry++, {}};
  constexpr size_t kMost = sizeof pending.start / sizeof pending.start[0] - 1;
  size_t n = 0;
  while (text[n] && text[n] != L'\r' && text[n] != L'\n' && n < kMost + 1) ++n;
  n = WholeUnits(AsUnits(text), n, kMost);
  for (size_t i = 0; i < n; ++i) pending.start[i] = text[i];
  pending.start[n] = 0;
  record.pending.Add(pending);
  return pending.entry;
}

// Takes the entry from the record's texts on their way; false when it is not there.
bool Forget(Conversation& record, uint32_t entry, Pending* taken) {
  for (size_t i = 0; i < record.pending.Count(); ++i) {
    if (record.pending[i].entry != entry) continue;
    *taken = record.pending[i];
    for (size_t j = i + 1; j < record.pending.Count(); ++j) record.pending[j - 1] = record.pending[j];
    record.pending.Truncate(record.pending.Count() - 1);
    return true;
  }
  return false;
}

// Sends the whole input as one text: all of its frames are handed to the connection at once,
// or none. What was handed over is echoed and leaves the input box; what was not stays.
// The form the text goes in follows the partner's client: UCS-2 when its last presence
// announced that it reads it.
void SendTyped(HWND window) {
  HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_USECRLF | GTL_NUMCHARS, kUtf16CodePage};
  const LRESULT reported = SendMessageW(input, EM_GETTEXTLENGTHEX, WPARAM(&how), 0);
  Conversation* record = RecordOf(window);
  if (reported <= 0 || !record) return;
  const size_t capacity = size_t(reported) + 1;
  ScopedHeapBlock<wchar_t> block(capacity * sizeof(wchar_t));
  wchar_t* text = block.Get();
  const size_t length = size_t(GetWindowTextW(input, text, int(capacity)));
  if (length == 0) return;

  FrameSink* sink = SessionFrameSink();
  if (!sink) return ShowErrorBox(window, kNotConnectedText);
  const SendReceipt receipt = {record->uin, record->nextEntry};
  if (!SendWideMessageText(*sink, record->uin, AsUnits(text), length, ContactTakesUcs2(record->uin),
                           &receipt))
    return ShowErrorBox(window, kNotTakenText);
  Remember(*record, text);
  SetWindowTextW(input, L"");
  wchar_t nickname[kOwnNicknameCapacity];
  // Filled by the session thread; a copy cut to the buffer keeps a terminator whatever arrives.
  for (size_t i = 0; i < kOwnNicknameCapacity; ++i) nickname[i] = wchar_t(g_protocol.OwnNickname[i]);
  nickname[kOwnNicknameCapacity - 1] = 0;
  AppendEntry(window, nickname, text);
}

// Enter, with or without Shift or Ctrl, adds a line break at the end of the input and never
// sends: the box does not claim the key, and the dialog, having no default button, turns it
// into IDOK, which the window ignores.
LRESULT CALLBACK EnterFilter(HWND input, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      CaretToEnd(input);
      InsertAtCaret(input, L"\r\n");
      ScrollToEnd(input);
      SetFocus(input);
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
  }
  return CallWindowProcW(g_savedInputProc, input, message, wParam, lParam);
}

void Initialize(HWND window, uint32_t uin) {
  Bind(window, uin);
  g_savedInputProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(GetDlgItem(window, IDC_MESSAGE_INPUT), GWLP_WNDPROC, LONG_PTR(EnterFilter)));
  HICON icon = LoadIconW(g_windows.instance, MAKEINTRESOURCEW(IDI_TOVI_INVISIBLE));
  PostMessageW(window, WM_SETICON, ICON_SMALL, LPARAM(icon));
  // A rich edit stops taking text at 32K characters unless told otherwise: a long
  // conversation would silently stop growing, and a long paste would be cut.
  // Plain text only (set while the boxes are empty and have nothing to undo, as the control
  // requires): a copy puts the text on the clipboard as Unicode text and a paste takes that,
  // never the rich text a rich edit copies beside it, in which a code page stands in for the
  // characters it lacks.
  for (int id : {IDC_MESSAGE_HISTORY, IDC_MESSAGE_INPUT}) {
    SendDlgItemMessageW(window, id, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
    SendDlgItemMessageW(window, id, EM_EMPTYUNDOBUFFER, 0, 0);
    SendDlgItemMessageW(window, id, EM_SETTEXTMODE, TM_PLAINTEXT | TM_MULTILEVELUNDO | TM_MULTICODEPAGE, 0);
  }
}

// The history takes what the fixed-height label, input box and button row leave.
void Layout(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  const int h = client.bottom;
  struct Place {
    int id, x, y, width, height;
  };
  const Place places[] = {
      {IDC_MESSAGE_HISTORY, 11, 11, w - 22, h - 164}, {IDC_MESSAGE_LABEL, 11, h - 152, 50, 14},
      {IDC_MESSAGE_INPUT, 11, h - 138, w - 22, 94},   {IDC_MESSAGE_USER_MENU, 12, h - 34, 75, 23},
      {IDC_MESSAGE_SEND, w - 85, h - 34, 75, 23},     {IDC_MESSAGE_CLOSE, w - 163, h - 34, 75, 23},
  };
  for (const Place& p : places) MoveWindow(GetDlgItem(window, p.id), p.x, p.y, p.width, p.height, TRUE);
  ScrollToEnd(GetDlgItem(window, IDC_MESSAGE_HISTORY));
}

bool Contains(HWND control, POINT point) {
  RECT rect;
  return GetWindowRect(control, &rect) && PtInRect(&rect, point);
}

// A menu for the box under the pointer; none for the buttons, the label, or the keyboard
// (which gives no pointer position).
void ShowContextMenu(HWND window, LPARAM where) {
  if (where == -1) return;
  const POINT point = {GET_X_LPARAM(where), GET_Y_LPARAM(where)};
  HMENU menu = nullptr;
  if (Contains(GetDlgItem(window, IDC_MESSAGE_INPUT), point))
    menu = g_windows.messageEditMenu;
  else if (Contains(GetDlgItem(window, IDC_MESSAGE_HISTORY), point))
    menu = g_windows.historyCopyMenu;
  if (menu) TrackPopupMenu(menu, 0, point.x, point.y, 0, window, nullptr);
}

void SelectAll(HWND edit) {
  CHARRANGE all = {0, -1};
  SendMessageW(edit, EM_EXSETSEL, 0, LPARAM(&all));
}

void RunWindowCommand(HWND window, WPARAM command) {
  struct EditCommand {
    WPARAM id;
    int control;
    UINT message;
  };
  static constexpr EditCommand kEditCommands[] = {
      {IDM_EDIT_CUT, IDC_MESSAGE_INPUT, WM_CUT},
      {IDM_EDIT_COPY, IDC_MESSAGE_INPUT, WM_COPY},
      {IDM_EDIT_PASTE, IDC_MESSAGE_INPUT, WM_PASTE},
      {IDM_EDIT_DELETE, IDC_MESSAGE_INPUT, WM_CLEAR},
      {IDM_EDIT_SELECT_ALL, IDC_MESSAGE_INPUT, EM_EXSETSEL},
      {IDM_HISTORY_COPY, IDC_MESSAGE_HISTORY, WM_COPY},
      {IDM_HISTORY_SELECT_ALL, IDC_MESSAGE_HISTORY, EM_EXSETSEL},
  };
  if (command == IDC_MESSAGE_SEND) return SendTyped(window);
  if (command == IDC_MESSAGE_CLOSE) {
    DestroyWindow(window);
    return;
  }
  for (const EditCommand& c : kEditCommands) {
    if (c.id != command) continue;
    HWND edit = GetDlgItem(window, c.control);
    if (c.message == EM_EXSETSEL)
      SelectAll(edit);
    else
      SendMessageW(edit, c.message, 0, 0);
    return;
  }
  // "User Menu", IDOK from Enter, IDCANCEL from Escape and notifications: nothing.
}

}  // namespace

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialize(window, uint32_t(lParam)); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_DESTROY: Unregister(window); break;
    case WM_SIZE: Layout(window); break;
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {260, 260}; break;
    case WM_CONTEXTMENU: ShowContextMenu(window, lParam); break;
    case WM_COMMAND: RunWindowCommand(window, wParam); break;
  }
  // Default dialog processing runs for every message as well.
  return FALSE;
}

HWND FindConversation(uint32_t uin) {
  for (size_t i = 0; i < g_conversations.Count(); ++i)
    if (g_conversations[i].uin == uin) return g_conversations[i].window;
  return nullptr;
}

uint32_t ConversationUin(HWND window) {
  for (size_t i = 0; i < g_conversations.Count(); ++i)
    if (g_conversations[i].window == window) return g_conversations[i].uin;
  return 0;
}

HWND OpenConversation(uint32_t uin, bool activate) {
  if (HWND open = FindConversation(uin)) return open;
  // The template is not visible: the window is shown here, activated or not, so a window a
  // received text opens never takes the keyboard from the one the user is in.
  HWND window = CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_MESSAGE), nullptr,
                                   MessageWindowProc, LPARAM(uin));
  if (window) ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  return window;
}

void AppendReceivedTexts(HWND window, const wchar_t* const* texts, size_t count) {
  AppendReceived(window, texts, count);
}

void MarkTextWritten(uint32_t uin, uint32_t entry) {
  HWND window = FindConversation(uin);
  Conversation* record = window ? RecordOf(window) : nullptr;
  Pending done;
  if (record) Forget(*record, entry, &done);
}

void TellTextNotSent(uint32_t uin, uint32_t entry) {
  HWND window = FindConversation(uin);
  Conversation* record = window ? RecordOf(window) : nullptr;
  Pending lost;
  if (!record || !Forget(*record, entry, &lost)) return;
  HWND history = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  BeginHistoryUpdate(history);
  InsertAtCaret(history, L"Not sent, the connection ended first: \"");
  InsertAtCaret(history, lost.start);
  InsertAtCaret(history, L"...\"\r\n");
  EndHistoryUpdate(window, history);
}
