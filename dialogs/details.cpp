// The User Details window. It shows the Uin at once and sends the short-information request;
// the four other fields stay empty until the reply fills them.
#include "dialogs/details.h"

#include "dialogs/details_ids.h"
#include "net/session_link.h"
#include "platform/wide.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

// The window is modal, so at most one is open: its handle and the Uin it asked about.
struct DetailsWindow {
  HWND window;
  uint32_t uin;
} g_open;

void OpenDetails(HWND window, uint32_t uin) {
  g_open = {window, uin};
  wchar_t uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  SetDlgItemTextW(window, IDC_DETAILS_UIN, uinText);
  wchar_t name[kContactNameSize], title[kContactNameSize + 20];
  NameContact(uin, name, kContactNameSize);
  size_t used = 0;
  title[0] = 0;
  AppendWide(title, kContactNameSize + 20, &used, L"User Details for ");
  AppendWide(title, kContactNameSize + 20, &used, name);
  SetWindowTextW(window, title);
  // Without a session the window simply stays empty: there is nothing the user could retry.
  if (FrameSink* sink = SessionFrameSink())
    SendShortInfoRequest(*sink, uint32_t(ParseDecimal(g_settings.OwnUinText)), uin);
}

// Forgotten before the window goes, so a late reply fills nothing.
void ForgetDetails(HWND window) {
  if (g_open.window == window) g_open = {};
}

}  // namespace

void ShowDetailsDialog(HWND owner, uint32_t uin) {
  DialogBoxParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_DETAILS), owner, DetailsDialogProc, LPARAM(uin));
}

void FillDetails(const wchar_t* nickname, const wchar_t* first, const wchar_t* last, const wchar_t* email) {
  if (!g_open.window) return;
  SetDlgItemTextW(g_open.window, IDC_DETAILS_NICKNAME, nickname);
  SetDlgItemTextW(g_open.window, IDC_DETAILS_FIRST, first);
  SetDlgItemTextW(g_open.window, IDC_DETAILS_LAST, last);
  SetDlgItemTextW(g_open.window, IDC_DETAILS_EMAIL, email);
}

INT_PTR CALLBACK DetailsDialogProc(HWND window, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: OpenDetails(window, uint32_t(lParam)); break;
    case WM_CLOSE:
      ForgetDetails(window);
      EndDialog(window, 0);
      break;
    case WM_DESTROY: ForgetDetails(window); break;
  }
  return 0;
}
