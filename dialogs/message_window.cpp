// The conversation window: shows received texts under the partner's name, sends what the user
// types as MessageFrames on the session and echoes it under the own nickname. Nothing typed is
// thrown away: what could not be sent stays in the input box and the user is told.
#include "dialogs/message_window.h"

#include <richedit.h>
#include <windowsx.h>

#include "dialogs/message_window_ids.h"
#include "net/session_link.h"
#include "platform/scoped.h"
#include "protocol/history_lines.h"
#include "protocol/message_frame.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/text.h"

namespace {

// Every input box is a rich edit of the same class, so one saved procedure serves them all.
WNDPROC g_savedInputProc;

constexpr size_t kPartnerNameSize = 48;
constexpr char kNotSentText[] = "The message was not sent: you are not connected.";

uint32_t BoundUin(HWND window) { return uint32_t(GetWindowLongPtrA(window, DWLP_USER)); }

// The row's text when the partner has a row, looked up each time so a renamed or newly added
// contact shows its current name; otherwise the Uin in decimal.
void PartnerName(uint32_t uin, char (&name)[kPartnerNameSize]) {
  if (!ReadContactText(FindRowByUin(uin), name, int(kPartnerNameSize))) FormatDecimal(uin, name);
}

// An empty selection after the last character. Rich edit positions count a line break as
// one character, which is what the plain character count gives.
void CaretToEnd(HWND edit) {
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_NUMCHARS, CP_ACP};
  const LONG end = LONG(SendMessageA(edit, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
  CHARRANGE range = {end, end};
  SendMessageA(edit, EM_EXSETSEL, 0, LPARAM(&range));
}

void InsertAtCaret(HWND edit, const char* text) {
  SendMessageA(edit, EM_REPLACESEL, FALSE, LPARAM(text));  // not undoable
}

void ScrollToEnd(HWND edit) { SendMessageA(edit, WM_VSCROLL, SB_BOTTOM, 0); }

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
  SendMessageA(history, WM_SETREDRAW, FALSE, 0);
  CaretToEnd(history);
}

void EndHistoryUpdate(HWND window, HWND history) {
  SendMessageA(history, WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bar the new lines may have brought was not drawn meanwhile.
  RedrawWindow(history, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  ScrollToEnd(history);
  InputFocusIfActive(window);
}

bool IsLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

// One history entry: who, a line break, the text in history lines, a line break. Handed to
// `put` in pieces, as LayHistoryText hands on the text.
void LayEntry(const char* who, const char* text, HistoryPieceSink put, void* context) {
  put(context, who, TextLength(who));
  put(context, ":\r\n", 3);
  LayHistoryText(text, TextLength(text), IsLeadByte, put, context);
  put(context, "\r\n", 2);
}

void CountPiece(void* total, const char*, size_t length) { *static_cast<size_t*>(total) += length; }

void CopyPiece(void* at, const char* piece, size_t length) {
  char*& to = *static_cast<char**>(at);
  CopyBytes(to, piece, unsigned(length));
  to += length;
}

void InsertPiece(void* history, const char* piece, size_t length) {
  char line[kHistoryPieceMax + 1];
  CopyBytes(line, piece, unsigned(length));
  line[length] = 0;
  InsertAtCaret(static_cast<HWND>(history), line);
}

// The entries of all the texts, one after another in one text, so the history takes them in
// one insertion; when there is no room for that, piece by piece.
void InsertEntries(HWND history, const char* who, const char* const* texts, size_t count) {
  size_t size = 1;
  for (size_t i = 0; i < count; ++i) LayEntry(who, texts[i], CountPiece, &size);
  ScopedHeapBlock<char> block(size);
  char* joined = block.Get();
  if (!joined) {
    for (size_t i = 0; i < count; ++i) LayEntry(who, texts[i], InsertPiece, history);
    return;
  }
  char* at = joined;
  for (size_t i = 0; i < count; ++i) LayEntry(who, texts[i], CopyPiece, &at);
  *at = 0;
  InsertAtCaret(history, joined);
}

void AppendEntry(HWND window, const char* who, const char* text) {
  HWND history = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  BeginHistoryUpdate(history);
  InsertEntries(history, who, &text, 1);
  EndHistoryUpdate(window, history);
}

void Bind(HWND window, uint32_t uin) {
  SetWindowLongPtrA(window, DWLP_USER, LONG_PTR(uin));
  char name[kPartnerNameSize];
  PartnerName(uin, name);
  SetWindowTextA(window, name);
}

// Received texts for this window, in order, as one update: one drawing, one flash. The texts
// come already in the ANSI code page: the session converted each once, as it does every
// received text.
void AppendReceived(HWND window, char* const* texts, size_t count) {
  if (count == 0) return;
  char name[kPartnerNameSize];
  PartnerName(BoundUin(window), name);
  HWND history = GetDlgItem(window, IDC_MESSAGE_HISTORY);
  BeginHistoryUpdate(history);
  InsertEntries(history, name, texts, count);
  EndHistoryUpdate(window, history);
  FlashWindow(window, TRUE);
}

void ShowNotSent(HWND window) { ShowErrorBox(window, kNotSentText); }

// Sends the whole input as one or more frames. Whatever went out is echoed once and leaves
// the input box; whatever did not stays there for another try.
void SendTyped(HWND window) {
  HWND input = GetDlgItem(window, IDC_MESSAGE_INPUT);
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_USECRLF | GTL_NUMBYTES, CP_ACP};
  const LRESULT reported = SendMessageA(input, EM_GETTEXTLENGTHEX, WPARAM(&how), 0);
  if (reported <= 0) return;
  const size_t capacity = size_t(reported) + 1;
  size_t length, sent;
  {
    ScopedHeapBlock<char> block(capacity);
    char* text = block.Get();
    if (!text) {
      ShowNotSent(window);
      return;
    }
    length = size_t(GetWindowTextA(input, text, int(capacity)));
    if (length == 0) return;

    FrameSink* sink = SessionFrameSink();
    sent = sink ? SendMessageText(*sink, BoundUin(window), text, length, IsLeadByte) : 0;
    if (sent > 0) {
      SetWindowTextA(input, text + sent);  // empty when all of it went out
      text[sent] = 0;
      char nickname[sizeof g_protocol.OwnNickname];
      // Filled by the session thread; a copy cut to the buffer keeps a terminator whatever arrives.
      CopyBytes(nickname, g_protocol.OwnNickname, sizeof nickname - 1);
      AppendEntry(window, nickname, text);
    }
  }
  if (sent < length) ShowNotSent(window);
}

// Enter, with or without Shift or Ctrl, adds a line break at the end of the input and never
// sends: the box does not claim the key, and the dialog, having no default button, turns it
// into IDOK, which the window ignores.
LRESULT CALLBACK EnterFilter(HWND input, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_GETDLGCODE && lParam) {
    const MSG* key = reinterpret_cast<const MSG*>(lParam);
    if (key->message == WM_KEYDOWN && key->wParam == VK_RETURN) {
      CaretToEnd(input);
      InsertAtCaret(input, "\r\n");
      ScrollToEnd(input);
      SetFocus(input);
      return DLGC_WANTCHARS | DLGC_WANTARROWS | DLGC_HASSETSEL;
    }
  }
  return CallWindowProcA(g_savedInputProc, input, message, wParam, lParam);
}

// The message loop gives its dialog keys (Enter, Tab) to this window, unless another
// conversation window is the one the user is in: a new window opened by a received text, and
// the caption flash, which sends activation messages to a window that is not active, must not
// take them from the window being typed in.
void TakeDialogKeys(HWND window) {
  HWND active = GetActiveWindow();
  if (window == active || g_windows.activeMessageWindow != active) g_windows.activeMessageWindow = window;
}

void Initialize(HWND window) {
  TakeDialogKeys(window);
  g_savedInputProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(GetDlgItem(window, IDC_MESSAGE_INPUT), GWLP_WNDPROC, LONG_PTR(EnterFilter)));
  HICON icon = LoadIconA(g_windows.instance, MAKEINTRESOURCEA(IDI_TOVI_INVISIBLE));
  PostMessageA(window, WM_SETICON, ICON_SMALL, LPARAM(icon));
  // A rich edit stops taking text at 32K characters unless told otherwise: a long
  // conversation would silently stop growing, and a long paste would be cut.
  SendDlgItemMessageA(window, IDC_MESSAGE_HISTORY, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SendDlgItemMessageA(window, IDC_MESSAGE_INPUT, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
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
  SendMessageA(edit, EM_EXSETSEL, 0, LPARAM(&all));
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
      SendMessageA(edit, c.message, 0, 0);
    return;
  }
  // "User Menu", IDOK from Enter, IDCANCEL from Escape and notifications: nothing.
}

struct FindRequest {
  uint32_t uin;
  HWND found;
};

BOOL CALLBACK MatchMessageWindow(HWND window, LPARAM param) {
  auto* request = reinterpret_cast<FindRequest*>(param);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != GetCurrentProcessId()) return TRUE;
  char className[16];
  if (GetClassNameA(window, className, sizeof className) == 0) return TRUE;
  if (TextsDiffer(className, "#32770") || BoundUin(window) != request->uin) return TRUE;
  request->found = window;
  return FALSE;
}

}  // namespace

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialize(window); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_SIZE: Layout(window); break;
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {260, 260}; break;
    case WM_CONTEXTMENU: ShowContextMenu(window, lParam); break;
    case WM_NCACTIVATE: TakeDialogKeys(window); break;
    case WM_COMMAND: RunWindowCommand(window, wParam); break;
    case UM_BINDUIN: Bind(window, uint32_t(lParam)); break;
    case UM_APPENDTEXT: {
      char* text = reinterpret_cast<char*>(lParam);
      AppendReceived(window, &text, 1);
      break;
    }
  }
  // Default dialog processing runs for every message as well.
  return FALSE;
}

HWND CreateMessageWindow(bool activate) {
  if (activate)
    return CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_MESSAGE), nullptr, MessageWindowProc,
                              0);
  // The template is visible, and a visible template is shown, and activated, as the dialog is
  // created; a copy without that style lets the window appear without activation.
  HRSRC found =
      FindResourceA(g_windows.instance, MAKEINTRESOURCEA(IDD_MESSAGE), MAKEINTRESOURCEA(5));  // RT_DIALOG
  HGLOBAL loaded = found ? LoadResource(g_windows.instance, found) : nullptr;
  const void* image = loaded ? LockResource(loaded) : nullptr;
  const DWORD size = found ? SizeofResource(g_windows.instance, found) : 0;
  if (!image || size < 16) return nullptr;
  HWND window;
  {
    ScopedHeapBlock<char> copy(size);
    if (!copy) return nullptr;
    CopyBytes(copy.Get(), image, size);
    // An extended template (signature 0xFFFF) has its style at offset 12, a plain one at 0.
    const bool extended = reinterpret_cast<const WORD*>(copy.Get())[1] == 0xFFFF;
    DWORD* style = reinterpret_cast<DWORD*>(copy.Get() + (extended ? 12 : 0));
    *style &= ~DWORD(WS_VISIBLE);
    window = CreateDialogIndirectParamA(g_windows.instance, reinterpret_cast<LPCDLGTEMPLATEA>(copy.Get()),
                                        nullptr, MessageWindowProc, 0);
  }
  if (window) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

void AppendReceivedTexts(HWND window, char* const* texts, size_t count) {
  AppendReceived(window, texts, count);
}

bool FindMessageWindow(uint32_t uin) {
  FindRequest request = {uin, nullptr};
  EnumWindows(MatchMessageWindow, LPARAM(&request));
  if (!request.found) return false;
  g_windows.currentMessageWindow = request.found;
  return true;
}
