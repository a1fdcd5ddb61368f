// The Find/Add Contacts window. Searches are answered later, through the session's events, by
// rows added to the list of the window that searched; an addition puts the row on the contact
// list and tells the server in five frames. What the user types goes to the directory in the
// form it stores (util/outgoing_text.h); a nickname goes into the list item in UTF-8.
#include "dialogs/find_add.h"

#include <commctrl.h>

#include <cstdint>
#include <iterator>

#include "dialogs/find_add_ids.h"
#include "dialogs/not_sent.h"
#include "net/session_link.h"
#include "platform/wide.h"
#include "protocol/auth_frames.h"
#include "protocol/directory_frames.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/outgoing_text.h"

namespace {

// A found nickname as the list keeps it, and in UTF-8 for the list item (three bytes a unit
// at most).
constexpr size_t kNicknameSize = 256;
constexpr size_t kNicknameBytes = 3 * kNicknameSize;
// TLV 0x0066, empty: the new contact waits for the person's authorization.
constexpr uint8_t kAwaitingAuthTlv[] = {0x00, 0x66, 0x00, 0x00};

// The window whose search is under way: the answers belong to it.
HWND g_searching;

HWND ResultList(HWND window) { return GetDlgItem(window, IDC_FIND_RESULTS); }

void ShowNoUsersFound(HWND owner, const void*, size_t) { ShowErrorBox(owner, "No User(s) Were Found.", 0); }

bool Checked(HWND window, int id) {
  return SendDlgItemMessageW(window, id, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

void OpenWindow(HWND window) {
  HWND list = ResultList(window);
  AddModelessWindow(window);
  // A window's answers are its own once it searches; until any window has, the first one open
  // takes them.
  if (!g_searching) g_searching = window;
  static const wchar_t* const kTitles[] = {L"Uin", L"Nick", L"First Name", L"Last Name", L"Email", L"Gender"};
  for (int i = 0; i < 6; ++i) {
    LVCOLUMNW column = {};
    column.mask = LVCF_TEXT | LVCF_WIDTH;
    column.cx = 50;
    column.pszText = const_cast<wchar_t*>(kTitles[i]);
    SendMessageW(list, LVM_INSERTCOLUMNW, WPARAM(i), LPARAM(&column));
  }
  SendDlgItemMessageW(window, IDC_FIND_BY_UIN, BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_FULLROWSELECT);
}

// A search field as the directory takes it: at most `most` bytes of whole characters (the
// field holds no more than that many characters to begin with).
template <size_t N>
void ReadSearchField(HWND window, int id, char (&out)[N]) {
  wchar_t typed[N];
  const int n = GetDlgItemTextW(window, id, typed, int(std::size(typed)));
  EncodeSearchText(AsUnits(typed), size_t(n > 0 ? n : 0), out, N);
}

// The search frame for the chosen kind; 0 for a name search with every field empty.
size_t BuildSearch(HWND window, uint8_t (&frame)[kSearchFrameCapacity]) {
  const uint32_t own = uint32_t(ParseDecimal(g_settings.OwnUinText));
  if (Checked(window, IDC_FIND_BY_UIN)) {
    // Empty, unreadable or out of range: the number is 0, and 0 is searched for.
    BOOL read = FALSE;
    const UINT uin = GetDlgItemInt(window, IDC_FIND_UIN, &read, TRUE);
    return BuildSearchByUinFrame(frame, sizeof frame, own, read ? uint32_t(uin) : 0);
  }
  if (Checked(window, IDC_FIND_BY_EMAIL)) {
    char email[kMaxSearchEmail + 1];
    ReadSearchField(window, IDC_FIND_EMAIL, email);
    return BuildEmailSearchFrame(frame, sizeof frame, own, email);
  }
  char nickname[kMaxSearchName + 1], first[kMaxSearchName + 1], last[kMaxSearchName + 1];
  ReadSearchField(window, IDC_FIND_NICKNAME, nickname);
  ReadSearchField(window, IDC_FIND_FIRST, first);
  ReadSearchField(window, IDC_FIND_LAST, last);
  return BuildNameSearchFrame(frame, sizeof frame, own, nickname, first, last);
}

// The old rows go only once the new search is on its way; a search that could not be sent
// leaves the window (and which window the results go to) as it was.
void Search(HWND window) {
  uint8_t frame[kSearchFrameCapacity];
  const size_t size = BuildSearch(window, frame);
  if (size) {
    FrameSink* sink = SessionFrameSink();
    if (!sink || !StampAndSend(*sink, frame, size)) {
      TellNotSent(window);
      return;
    }
  }
  // The answers belong to the window that asked, whichever Find/Add window opened last.
  g_searching = window;
  SendMessageW(ResultList(window), LVM_DELETEALLITEMS, 0, 0);
}

// The row appears once the server has the new item, so the list never shows a contact the
// server was not told about; the frames after it go out in order until one fails.
void AddFocusedResult(HWND window) {
  HWND list = ResultList(window);
  const int row = int(SendMessageW(list, LVM_GETNEXTITEM, WPARAM(-1), LVNI_FOCUSED));
  if (row < 0) return;
  wchar_t nickname[kNicknameSize] = L"";
  LVITEMW item = {};
  item.mask = LVIF_PARAM | LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = 1;
  item.pszText = nickname;
  item.cchTextMax = int(kNicknameSize);
  if (!SendMessageW(list, LVM_GETITEMW, 0, LPARAM(&item))) return;
  if (item.pszText != nickname) lstrcpynW(nickname, item.pszText, int(std::size(nickname)));
  nickname[kNicknameSize - 1] = 0;
  const uint32_t uin = uint32_t(item.lParam);

  if (FindRowByUin(uin) >= 0) {
    ShowErrorBox(window, "The user is already in your contact list.", 0);
    return;
  }
  FrameSink* sink = SessionFrameSink();
  if (!sink) {
    TellNotSent(window);
    return;
  }
  uint8_t itemIds[4];
  NewContactItemIds(g_protocol.RosterGroupId, itemIds);
  char uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  char stored[kNicknameBytes];
  EncodeUtf8(AsUnits(nickname), WideLength(nickname), stored, sizeof stored);
  uint8_t addItem[kAddItemFrameCapacity];
  const size_t addItemSize = BuildAddItemFrame(addItem, sizeof addItem, uinText, itemIds, stored,
                                               kAwaitingAuthTlv, sizeof kAwaitingAuthTlv);
  uint8_t futureAuth[kAuthFrameCapacity], authRequest[kAuthFrameCapacity];
  const size_t futureAuthSize = BuildFutureAuthFrame(futureAuth, sizeof futureAuth, uin);
  const size_t authRequestSize = BuildAuthRequestFrame(authRequest, sizeof authRequest, uin);

  ListEdit edit(*sink);
  if (!edit.Begun() || !StampAndSend(*sink, addItem, addItemSize)) {
    edit.End();
    TellNotSent(window);
    return;
  }
  // Without a nickname the row shows the Uin, as every other row without one does.
  wchar_t digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  AddContactRow(nickname[0] ? nickname : digits, uin, itemIds);
  SortContactList();
  if (!edit.End() || !StampAndSend(*sink, futureAuth, futureAuthSize) ||
      !StampAndSend(*sink, authRequest, authRequestSize))
    TellNotSent(window);
}

}  // namespace

HWND OpenFindAddWindow() {
  HWND window =
      CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_FIND_ADD), nullptr, FindAddDialogProc, 0);
  if (window) ShowWindow(window, SW_SHOW);
  return window;
}

void AddSearchResultRow(uint32_t uin, const wchar_t* nickname, const wchar_t* first, const wchar_t* last,
                        const wchar_t* email) {
  if (!g_searching) return;
  HWND list = ResultList(g_searching);
  wchar_t uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  LVITEMW item = {};
  item.mask = LVIF_TEXT | LVIF_PARAM;
  item.iItem = int(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0));
  item.pszText = uinText;
  item.lParam = LPARAM(uin);
  const int row = int(SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item)));
  if (row < 0) return;
  const wchar_t* columns[] = {nickname, first, last, email};
  for (int i = 0; i < 4; ++i) {
    LVITEMW sub = {};
    sub.iSubItem = i + 1;
    sub.pszText = const_cast<wchar_t*>(columns[i]);
    SendMessageW(list, LVM_SETITEMTEXTW, WPARAM(row), reinterpret_cast<LPARAM>(&sub));
  }
}

void TellNoUsersFound() { QueueNotice(g_searching, ShowNoUsersFound, nullptr, 0); }

INT_PTR CALLBACK FindAddDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: OpenWindow(window); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_DESTROY:
      // Forgotten first, so no answer lands in a list that is going away.
      if (g_searching == window) g_searching = nullptr;
      RemoveModelessWindow(window);
      break;
    case WM_COMMAND:
      if (wParam == IDC_FIND_SEARCH)
        Search(window);
      else if (wParam == IDC_FIND_ADD)
        AddFocusedResult(window);
      break;
  }
  return 0;
}
