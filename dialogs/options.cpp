// The Options dialog: filled from the in-memory settings, and on "Save and Exit" puts the
// fields back there and into the settings store, and Tovi into the Run key or out of it.
// Nothing changes on Cancel or close.
#include "dialogs/options.h"

#include "dialogs/options_ids.h"
#include "platform/scoped.h"
#include "protocol/login.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/run_key.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"

namespace {

// The check boxes and the settings they stand for.
const struct {
  int id;
  bool Settings::*on;
} kSwitches[] = {
    {IDC_OPTIONS_MD5_LOGIN, &Settings::Md5Login},
    {IDC_OPTIONS_KEEP_HISTORY, &Settings::KeepHistory},
    {IDC_OPTIONS_SEND_WITH_ENTER, &Settings::SendWithEnter},
    {IDC_OPTIONS_PLAY_SOUNDS, &Settings::PlaySounds},
    {IDC_OPTIONS_SHOW_GROUPS, &Settings::ShowGroups},
    {IDC_OPTIONS_HIDE_OFFLINE, &Settings::HideOffline},
    {IDC_OPTIONS_SIGN_ON_AT_START, &Settings::SignOnAtStart},
    {IDC_OPTIONS_START_WITH_WINDOWS, &Settings::StartWithWindows},
};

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
  SetDlgItemTextA(dialog, IDC_OPTIONS_PROXY_HOST, g_settings.Socks4Host);
  SetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, g_settings.Socks4Port, TRUE);
  // Typing stops at the longest host name the settings keep.
  SendDlgItemMessageA(dialog, IDC_OPTIONS_HOST, EM_LIMITTEXT, kHostTextSize - 1, 0);
  SendDlgItemMessageA(dialog, IDC_OPTIONS_PROXY_HOST, EM_LIMITTEXT, kHostTextSize - 1, 0);
  if (g_settings.Socks4Enabled != 0) CheckDlgButton(dialog, IDC_OPTIONS_USE_PROXY, BST_CHECKED);
  for (const auto& s : kSwitches)
    CheckDlgButton(dialog, s.id, g_settings.*s.on ? BST_CHECKED : BST_UNCHECKED);
}

void Refuse(HWND dialog, const char* text) { ShowErrorBox(dialog, text); }

void Save(HWND dialog) {
  // Lengths are measured on the whole entries, so nothing longer is ever cut to fit.
  if (PasswordLength(dialog) > int(kMaxPasswordText)) {
    Refuse(dialog, "Password is too long");
    return;
  }
  if (GetWindowTextLengthA(GetDlgItem(dialog, IDC_OPTIONS_UIN)) > int(kMaxUinText)) {
    Refuse(dialog, "Uin is too long");
    return;
  }
  ReadPassword(dialog, g_settings.PasswordText, sizeof g_settings.PasswordText);
  GetDlgItemTextA(dialog, IDC_OPTIONS_UIN, g_settings.OwnUinText, sizeof g_settings.OwnUinText);
  GetDlgItemTextA(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost, sizeof g_settings.LoginHost);
  g_settings.LoginPort = GetDlgItemInt(dialog, IDC_OPTIONS_PORT, nullptr, FALSE);
  g_settings.Socks4Enabled = IsDlgButtonChecked(dialog, IDC_OPTIONS_USE_PROXY) == BST_CHECKED ? 1 : 0;
  GetDlgItemTextA(dialog, IDC_OPTIONS_PROXY_HOST, g_settings.Socks4Host, sizeof g_settings.Socks4Host);
  g_settings.Socks4Port = GetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, nullptr, FALSE);
  for (const auto& s : kSwitches) g_settings.*s.on = IsDlgButtonChecked(dialog, s.id) == BST_CHECKED;

  {
    ScopedKey key(OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr));
    SaveOptions(key.Get(), g_settings);
  }
  // At once, not at the next start: the next logon to Windows starts Tovi, or no longer does.
  if (!SetStartWithWindows(g_settings.StartWithWindows))
    ShowErrorBox(dialog, g_settings.StartWithWindows ? "Tovi could not be set to start with Windows."
                                                     : "Tovi could not be kept from starting with Windows.");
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
