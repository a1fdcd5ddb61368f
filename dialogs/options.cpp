// The Options dialog: filled from the in-memory settings, and on "Save and Exit" puts the
// fields back there and into the settings store, and Tovi into the Run key or out of it.
// Nothing changes on Cancel or close. The settings keep their texts in the ANSI code page, as
// they have always been stored; the boxes' UTF-16 is converted at the edge, to exactly the
// bytes the ANSI calls gave.
#include "dialogs/options.h"

#include <iterator>

#include "dialogs/options_ids.h"
#include "platform/scoped.h"
#include "protocol/login.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/run_key.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"
#include "util/cipher.h"
#include "util/text.h"

namespace {

// Room for a box's text in UTF-16 (a host name of kHostTextSize - 1 characters and its
// terminator), and for it in the ANSI code page (two bytes a unit at most).
constexpr int kBoxUnits = int(kHostTextSize);
constexpr int kBoxBytes = 2 * kBoxUnits;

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
        if (message == WM_GETTEXT && wParam > 0 && lParam) reinterpret_cast<wchar_t*>(lParam)[0] = 0;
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
  return CallWindowProcW(g_savedPasswordProc, box, message, wParam, lParam);
}

// A box's UTF-16 text in the ANSI code page, into out (room for `capacity` bytes, cut there and
// always terminated); returns its whole ANSI length, which may be more than fits.
int ToAnsi(const wchar_t* text, char* out, int capacity) {
  char all[kBoxBytes + 1];
  const int n = WideCharToMultiByte(CP_ACP, 0, text, -1, all, int(sizeof all), nullptr, nullptr);
  const int length = n > 0 ? n - 1 : 0;
  if (capacity > 0) CopyBytes(out, all, unsigned(length < capacity ? length : capacity - 1));
  WipeBytes(all, sizeof all);  // it may have held the password
  return length;
}

void SetAnsiText(HWND dialog, int id, const char* text) {
  wchar_t wide[kBoxUnits];
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kBoxUnits) <= 0) wide[0] = 0;
  SetDlgItemTextW(dialog, id, wide);
  WipeBytes(wide, sizeof wide);
}

// The box's text in the ANSI code page; returns its whole ANSI length.
int GetAnsiText(HWND dialog, int id, char* out, int capacity) {
  wchar_t wide[kBoxUnits];
  if (GetDlgItemTextW(dialog, id, wide, int(std::size(wide))) <= 0) wide[0] = 0;
  return ToAnsi(wide, out, capacity);
}

// The dialog's own reads of the password go past the guard to the edit itself: the guard
// cannot tell them from a foreign read while the dialog is answering a message another thread
// sent it (an automation tool pressing "Save and Exit"), and must never hide the password from
// the dialog. The password as the settings keep it (cut to `capacity` bytes); returns its whole
// ANSI length. The box's text lives in this scope only, and is wiped before it ends.
int ReadPassword(HWND dialog, char* text, int capacity) {
  wchar_t wide[kBoxUnits] = {};
  CallWindowProcW(g_savedPasswordProc, GetDlgItem(dialog, IDC_OPTIONS_PASSWORD), WM_GETTEXT,
                  WPARAM(kBoxUnits), reinterpret_cast<LPARAM>(wide));
  char ansi[kBoxBytes + 1];
  const int length = ToAnsi(wide, ansi, int(sizeof ansi));
  if (capacity > 0) CopyBytes(text, ansi, unsigned(length < capacity ? length : capacity - 1));
  WipeBytes(wide, sizeof wide);
  WipeBytes(ansi, sizeof ansi);
  return length;
}

int PasswordLength(HWND dialog) {
  char none[1];
  return ReadPassword(dialog, none, 0);
}

void GuardPasswordBox(HWND dialog) {
  HWND box = GetDlgItem(dialog, IDC_OPTIONS_PASSWORD);
  g_savedPasswordProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(GuardPassword)));
}

void Fill(HWND dialog) {
  GuardPasswordBox(dialog);
  SetAnsiText(dialog, IDC_OPTIONS_UIN, g_settings.OwnUinText);
  SetAnsiText(dialog, IDC_OPTIONS_PASSWORD, g_settings.PasswordText);
  SetAnsiText(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost);
  SetDlgItemInt(dialog, IDC_OPTIONS_PORT, g_settings.LoginPort, TRUE);
  SetAnsiText(dialog, IDC_OPTIONS_PROXY_HOST, g_settings.Socks4Host);
  SetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, g_settings.Socks4Port, TRUE);
  // Typing stops at the longest host name the settings keep.
  SendDlgItemMessageW(dialog, IDC_OPTIONS_HOST, EM_LIMITTEXT, kHostTextSize - 1, 0);
  SendDlgItemMessageW(dialog, IDC_OPTIONS_PROXY_HOST, EM_LIMITTEXT, kHostTextSize - 1, 0);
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
  char uin[sizeof g_settings.OwnUinText];
  if (GetAnsiText(dialog, IDC_OPTIONS_UIN, uin, int(sizeof uin)) > int(kMaxUinText)) {
    Refuse(dialog, "Uin is too long");
    return;
  }
  ReadPassword(dialog, g_settings.PasswordText, sizeof g_settings.PasswordText);
  CopyText(g_settings.OwnUinText, uin);
  GetAnsiText(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost, sizeof g_settings.LoginHost);
  g_settings.LoginPort = GetDlgItemInt(dialog, IDC_OPTIONS_PORT, nullptr, FALSE);
  g_settings.Socks4Enabled = IsDlgButtonChecked(dialog, IDC_OPTIONS_USE_PROXY) == BST_CHECKED ? 1 : 0;
  GetAnsiText(dialog, IDC_OPTIONS_PROXY_HOST, g_settings.Socks4Host, sizeof g_settings.Socks4Host);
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
  DialogBoxParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_OPTIONS), owner, OptionsDialogProc, 0);
}
