// The conversation window: its layout, its menus (the two boxes' context menus and the User
// Menu) and commands, the received texts and the partner's typing notices. The history pane,
// the input box and the history files have files of their own (conversation_view,
// conversation_input, conversation_history).
#include "dialogs/message_window.h"

#include <richedit.h>
#include <windowsx.h>

#include <iterator>

#include "dialogs/add_contact.h"
#include "dialogs/conversation.h"
#include "dialogs/conversation_history.h"
#include "dialogs/conversation_input.h"
#include "dialogs/conversation_view.h"
#include "dialogs/details.h"
#include "dialogs/history_window.h"
#include "dialogs/message_window_ids.h"
#include "platform/wide.h"
#include "protocol/settings.h"
#include "protocol/typing.h"
#include "resources/resource_ids.h"
#include "ui/contact_list.h"
#include "ui/window_place.h"
#include "ui/window_state.h"
#include "util/growable.h"
#include "util/text.h"
#include "util/unicode.h"

namespace {

constexpr char16_t kInputLabel[] = u"Message:";
constexpr char16_t kTypingLabel[] = u" is typing\u2026";

void SetLabel(HWND window, const char16_t* text) { SetDlgItemTextW(window, IDC_MESSAGE_LABEL, AsWide(text)); }

void ClearPartnerTyping(HWND window) {
  Conversation* record = ConversationOf(window);
  if (!record || !record->partnerTyping) return;
  record->partnerTyping = false;
  KillTimer(window, kPartnerTypingTimer);
  SetLabel(window, kInputLabel);
}

void Initialize(HWND window, uint32_t uin) {
  RegisterConversation(window, uin);
  char16_t name[kPartnerNameSize];
  PartnerName(uin, name);
  SetWindowTextW(window, AsWide(name));
  PrepareInput(window);
  PreparePane(window);
  HICON icon = LoadIconW(g_windows.instance, MAKEINTRESOURCEW(IDI_TOVI_INVISIBLE));
  PostMessageW(window, WM_SETICON, ICON_SMALL, LPARAM(icon));
  ShowRecentPast(window, uin);
}

// The history takes what the fixed-height label, input box and button row leave; the label
// is as wide as the input, so "Bob is typing..." fits.
void Layout(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  const int h = client.bottom;
  const ControlPlace places[] = {
      {IDC_MESSAGE_HISTORY, 11, 11, w - 22, h - 164}, {IDC_MESSAGE_LABEL, 11, h - 152, w - 22, 14},
      {IDC_MESSAGE_INPUT, 11, h - 138, w - 22, 94},   {IDC_MESSAGE_USER_MENU, 12, h - 34, 75, 23},
      {IDC_MESSAGE_SEND, w - 85, h - 34, 75, 23},     {IDC_MESSAGE_CLOSE, w - 163, h - 34, 75, 23},
  };
  PlaceControls(window, places, std::size(places));
  SendDlgItemMessageW(window, IDC_MESSAGE_HISTORY, WM_VSCROLL, SB_BOTTOM, 0);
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

// Under the button: History, User Details, Add to list (only for a partner the list does not
// hold), Copy Uin.
void ShowUserMenu(HWND window, uint32_t uin) {
  HMENU menu = g_windows.userMenu;
  RECT button;
  if (!menu || !GetWindowRect(GetDlgItem(window, IDC_MESSAGE_USER_MENU), &button)) return;
  EnableMenuItem(menu, IDM_USER_ADD, MF_BYCOMMAND | (FindRowByUin(uin) >= 0 ? MF_GRAYED : MF_ENABLED));
  TrackPopupMenu(menu, 0, button.left, button.bottom, 0, window, nullptr);
}

// The Uin in decimal on the clipboard, as text. An edit box of the window's own, never shown,
// holds it and copies it there: the program itself puts nothing on the clipboard, so no path
// through it could ever put a password there.
void CopyUin(HWND window, uint32_t uin) {
  wchar_t digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  HWND box =
      CreateWindowExW(0, L"EDIT", digits, WS_CHILD, 0, 0, 0, 0, window, nullptr, g_windows.instance, nullptr);
  if (!box) return;
  SendMessageW(box, EM_SETSEL, 0, -1);
  SendMessageW(box, WM_COPY, 0, 0);
  DestroyWindow(box);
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
  const uint32_t uin = ConversationUin(window);
  switch (command) {
    case IDC_MESSAGE_SEND: return SendTyped(window);
    case IDC_MESSAGE_CLOSE: DestroyWindow(window); return;
    case IDC_MESSAGE_USER_MENU: return ShowUserMenu(window, uin);
    case IDM_USER_HISTORY: OpenHistoryWindow(uin); return;
    case IDM_USER_INFO: return ShowDetailsDialog(window, uin);
    case IDM_USER_ADD: AskToAddContact(window, uin); return;
    case IDM_USER_COPY_UIN: return CopyUin(window, uin);
    default: break;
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
  // IDOK from Enter, IDCANCEL from Escape and other notifications: nothing.
}

void OnCommand(HWND window, WPARAM wParam) {
  if (HIWORD(wParam) == EN_CHANGE && LOWORD(wParam) == IDC_MESSAGE_INPUT) return OnInputChanged(window);
  RunWindowCommand(window, wParam);
}

void OnTimer(HWND window, WPARAM timer) {
  if (timer == kTypingTimer) OnTypingTimer(window);
  if (timer == kPartnerTypingTimer) ClearPartnerTyping(window);
}

}  // namespace

INT_PTR CALLBACK MessageWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialize(window, uint32_t(lParam)); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_DESTROY: UnregisterConversation(window); break;
    case WM_SIZE: Layout(window); break;
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {260, 260}; break;
    case WM_CONTEXTMENU: ShowContextMenu(window, lParam); break;
    case WM_COMMAND: OnCommand(window, wParam); break;
    case WM_TIMER: OnTimer(window, wParam); break;
  }
  // Default dialog processing runs for every message as well.
  return FALSE;
}

HWND OpenConversation(uint32_t uin, bool activate) {
  if (HWND open = FindConversation(uin)) return open;
  // The template is not visible: the window is shown here, activated or not, so a window a
  // received text opens never takes the keyboard from the one the user is in.
  HWND window = CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_MESSAGE), nullptr,
                                   MessageWindowProc, LPARAM(uin));
  if (!window) return nullptr;
  PlaceNearMainWindow(window);
  ShowWindow(window, activate ? SW_SHOW : SW_SHOWNOACTIVATE);
  return window;
}

void AppendReceivedTexts(HWND window, const IncomingText* texts, size_t count) {
  const uint32_t uin = ConversationUin(window);
  if (count == 0 || uin == 0) return;
  char16_t name[kPartnerNameSize];
  const size_t nameLength = PartnerName(uin, name);
  // The texts come already in UTF-16: the session decoded each once, as it does every
  // received text.
  Growable<HistoryEntry> entries;
  for (size_t i = 0; i < count; ++i) {
    const char16_t* text = AsUnits(texts[i].text);
    entries.Add({texts[i].time, HistoryDirection::kIn, name, nameLength, text, WideLength(text)});
  }
  // The partner's next text ends what their typing notice said.
  ClearPartnerTyping(window);
  ShowEntries(window, entries.Items(), entries.Count());
  KeepEntries(uin, entries.Items(), entries.Count());
  FlashWindow(window, TRUE);
}

void ShowTypingNotice(uint32_t uin, TypingNotice notice) {
  HWND window = FindConversation(uin);
  Conversation* record = window ? ConversationOf(window) : nullptr;
  if (!record) return;
  if (notice == TypingNotice::kFinished) return ClearPartnerTyping(window);
  char16_t name[kPartnerNameSize];
  const size_t n = PartnerName(uin, name);
  Growable<char16_t> label;
  label.Append(name, n);
  label.Append(kTypingLabel, WideLength(kTypingLabel) + 1);
  SetLabel(window, label.Items());
  record->partnerTyping = true;
  SetTimer(window, kPartnerTypingTimer, kTypingShownMs, nullptr);
}
