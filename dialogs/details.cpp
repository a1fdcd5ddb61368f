// The User Details window. It shows the Uin at once and sends the short-information request;
// the four other fields stay empty until the reply fills them.
#include "dialogs/details.h"

#include "dialogs/authorization_ids.h"
#include "net/session_link.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "ui/window_state.h"
#include "util/text.h"

namespace {

void OpenDetails(HWND window, uint32_t uin) {
  char uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  SetDlgItemTextA(window, IDC_DETAILS_UIN, uinText);
  g_windows.currentDetailsWindow = window;
  // Without a session the window simply stays empty: there is nothing the user could retry.
  if (FrameSink* sink = SessionFrameSink())
    SendShortInfoRequest(*sink, uint32_t(ParseDecimal(g_settings.OwnUinText)), uin);
}

// Cleared before the window goes, so a late reply fills nothing.
void ForgetDetails(HWND window) {
  if (g_windows.currentDetailsWindow == window) g_windows.currentDetailsWindow = nullptr;
}

}  // namespace

void ShowDetailsDialog(HWND owner, uint32_t uin) {
  DialogBoxParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_DETAILS), owner, DetailsDialogProc, LPARAM(uin));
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
