// The Options dialog: filled from the in-memory settings, and on "Save and Exit" puts the
// fields back there and into the settings store. Nothing changes on Cancel or close.
#include "dialogs/options.h"

#include <commctrl.h>

#include "dialogs/options_ids.h"
#include "platform/scoped.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"
#include "util/cipher.h"

namespace {

constexpr int kMaxLoginText = int(sizeof g_settings.OwnUinText) - 1;  // 15
constexpr unsigned kKeptPasswordLength = kLoginPasswordField;         // what survives a restart

// The edit class's own procedure, saved when the password box is taken over.
WNDPROC g_savedPasswordProc;

// A password box hides its text from the screen only: any program on the desktop could still
// read it with WM_GETTEXT or EM_GETLINE, copy it to the clipboard, or turn its mask off (Wine
// lets all of that through from other processes). Only this dialog's own thread may read the
// text, and the box never copies it or changes its mask.
LRESULT CALLBACK GuardPassword(HWND box, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETTEXT:
    case EM_GETLINE:
      if (InSendMessage()) {
        if (message == WM_GETTEXT && wParam > 0 && lParam) reinterpret_cast<char*>(lParam)[0] = 0;
        return 0;
      }
      break;
    case WM_GETTEXTLENGTH:
      if (InSendMessage()) return 0;
      break;
    case WM_COPY:
    case WM_CUT:
    case EM_SETPASSWORDCHAR: return 0;
    default: break;
  }
  return CallWindowProcA(g_savedPasswordProc, box, message, wParam, lParam);
}

// The dialog's own reads of the password go past the guard to the edit itself: the guard
// cannot tell them from a foreign read while the dialog is answering a message another thread
// sent it (an automation tool pressing "Save and Exit"), and must never hide the password from
// the dialog.
int PasswordLength(HWND dialog) {
  return int(
      CallWindowProcA(g_savedPasswordProc, GetDlgItem(dialog, IDC_OPTIONS_PASSWORD), WM_GETTEXTLENGTH, 0, 0));
}

void ReadPassword(HWND dialog, char* text, int capacity) {
  text[0] = 0;
  CallWindowProcA(g_savedPasswordProc, GetDlgItem(dialog, IDC_OPTIONS_PASSWORD), WM_GETTEXT, WPARAM(capacity),
                  reinterpret_cast<LPARAM>(text));
}

void GuardPasswordBox(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_OPTIONS_PASSWORD);
  g_savedPasswordProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GuardPassword)));
}

void Fill(HWND dialog) {
  GuardPasswordBox(dialog);
  SetDlgItemTextA(dialog, IDC_OPTIONS_UIN, g_settings.OwnUinText);
  SetDlgItemTextA(dialog, IDC_OPTIONS_PASSWORD, g_settings.PasswordText);
  SetDlgItemTextA(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost);
  SetDlgItemInt(dialog, IDC_OPTIONS_PORT, g_settings.LoginPort, TRUE);
  // 0 stays a blank control rather than 0.0.0.0.
  if (g_settings.Socks4Address != 0)
    SendDlgItemMessageA(dialog, IDC_OPTIONS_PROXY_ADDRESS, IPM_SETADDRESS, 0,
                        LPARAM(g_settings.Socks4Address));
  SetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, g_settings.Socks4Port, TRUE);
  if (g_settings.Socks4Enabled != 0) CheckDlgButton(dialog, IDC_OPTIONS_USE_PROXY, BST_CHECKED);
  CheckDlgButton(dialog, IDC_OPTIONS_SHOW_GROUPS, g_settings.ShowGroups ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, IDC_OPTIONS_HIDE_OFFLINE, g_settings.HideOffline ? BST_CHECKED : BST_UNCHECKED);
}

void Refuse(HWND dialog, const char* text) { ShowErrorBox(dialog, text); }

void Save(HWND dialog) {
  // Lengths are measured on the whole entries, so nothing longer is ever cut to fit.
  if (PasswordLength(dialog) > kMaxLoginText) {
    Refuse(dialog, "Password is too long");
    return;
  }
  if (GetWindowTextLengthA(GetDlgItem(dialog, IDC_OPTIONS_UIN)) > kMaxLoginText) {
    Refuse(dialog, "Uin is too long");
    return;
  }
  ReadPassword(dialog, g_settings.PasswordText, sizeof g_settings.PasswordText);
  GetDlgItemTextA(dialog, IDC_OPTIONS_UIN, g_settings.OwnUinText, sizeof g_settings.OwnUinText);
  GetDlgItemTextA(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost, sizeof g_settings.LoginHost);
  g_settings.LoginPort = GetDlgItemInt(dialog, IDC_OPTIONS_PORT, nullptr, FALSE);
  g_settings.Socks4Enabled = IsDlgButtonChecked(dialog, IDC_OPTIONS_USE_PROXY) == BST_CHECKED ? 1 : 0;
  g_settings.Socks4Port = GetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, nullptr, FALSE);
  DWORD address = 0;  // a blank control leaves it 0
  SendDlgItemMessageA(dialog, IDC_OPTIONS_PROXY_ADDRESS, IPM_GETADDRESS, 0,
                      reinterpret_cast<LPARAM>(&address));
  g_settings.Socks4Address = address;
  g_settings.ShowGroups = IsDlgButtonChecked(dialog, IDC_OPTIONS_SHOW_GROUPS) == BST_CHECKED;
  g_settings.HideOffline = IsDlgButtonChecked(dialog, IDC_OPTIONS_HIDE_OFFLINE) == BST_CHECKED;

  {
    ScopedKey key(OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr));
    SaveOptions(key.Get(), g_settings);
  }

  // The store keeps 8 characters; say so rather than let the next start fail to log in.
  if (PasswordLength(dialog) > int(kKeptPasswordLength))
    MessageBoxA(dialog,
                "The password is used as entered until Tovi ends. Only its first 8 characters are "
                "stored, so after a restart the password is those 8 characters.",
                "Tovi", MB_OK | MB_ICONINFORMATION);
  EndDialog(dialog, 0);
}

}  // namespace

INT_PTR CALLBACK OptionsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: Fill(window); break;
    case WM_CLOSE: EndDialog(window, 0); break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDC_OPTIONS_SAVE) Save(window);
      if (LOWORD(wParam) == IDC_OPTIONS_CANCEL) EndDialog(window, 0);
      break;
    default: break;
  }
  return 0;
}

void ShowOptionsDialog(HWND owner) {
  DialogBoxParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_OPTIONS), owner, OptionsDialogProc, 0);
}
