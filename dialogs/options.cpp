// The Options dialog: filled from the in-memory settings, and on "Save and Exit" puts the
// fields back there and into the settings store. Nothing changes on Cancel or close. The
// settings keep their texts in the ANSI code page, as they have always been stored; the boxes'
// UTF-16 is converted at the edge, to exactly the bytes the ANSI calls gave.
#include "dialogs/options.h"

#include <commctrl.h>

#include <iterator>

#include "dialogs/options_ids.h"
#include "platform/scoped.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"
#include "util/cipher.h"
#include "util/text.h"

namespace {

// Room for a box's text in UTF-16 and in the ANSI code page (two bytes a unit at most).
constexpr int kBoxUnits = 64;
constexpr int kBoxBytes = 2 * kBoxUnits;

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
  return length;
}

void SetAnsiText(HWND dialog, int id, const char* text) {
  wchar_t wide[kBoxUnits];
  if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide, kBoxUnits) <= 0) wide[0] = 0;
  SetDlgItemTextW(dialog, id, wide);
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
// the dialog.
// The password as the settings keep it (cut to `capacity` bytes); returns its whole ANSI
// length. The box's text lives in this scope only, and is wiped before it ends.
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
  // 0 stays a blank control rather than 0.0.0.0.
  if (g_settings.Socks4Address != 0)
    SendDlgItemMessageW(dialog, IDC_OPTIONS_PROXY_ADDRESS, IPM_SETADDRESS, 0,
                        LPARAM(g_settings.Socks4Address));
  SetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, g_settings.Socks4Port, TRUE);
  if (g_settings.Socks4Enabled != 0) CheckDlgButton(dialog, IDC_OPTIONS_USE_PROXY, BST_CHECKED);
}

void Refuse(HWND dialog, const wchar_t* text) { ShowErrorBox(dialog, text); }

void Save(HWND dialog) {
  // Lengths are measured on the whole entries, so nothing longer is ever cut to fit.
  if (PasswordLength(dialog) > kMaxLoginText) {
    Refuse(dialog, L"Password is too long");
    return;
  }
  char uin[sizeof g_settings.OwnUinText];
  if (GetAnsiText(dialog, IDC_OPTIONS_UIN, uin, int(sizeof uin)) > kMaxLoginText) {
    Refuse(dialog, L"Uin is too long");
    return;
  }
  ReadPassword(dialog, g_settings.PasswordText, sizeof g_settings.PasswordText);
  CopyText(g_settings.OwnUinText, uin);
  GetAnsiText(dialog, IDC_OPTIONS_HOST, g_settings.LoginHost, sizeof g_settings.LoginHost);
  g_settings.LoginPort = GetDlgItemInt(dialog, IDC_OPTIONS_PORT, nullptr, FALSE);
  g_settings.Socks4Enabled = IsDlgButtonChecked(dialog, IDC_OPTIONS_USE_PROXY) == BST_CHECKED ? 1 : 0;
  g_settings.Socks4Port = GetDlgItemInt(dialog, IDC_OPTIONS_PROXY_PORT, nullptr, FALSE);
  DWORD address = 0;  // a blank control leaves it 0
  SendDlgItemMessageW(dialog, IDC_OPTIONS_PROXY_ADDRESS, IPM_GETADDRESS, 0,
                      reinterpret_cast<LPARAM>(&address));
  g_settings.Socks4Address = address;

  {
    ScopedKey key(OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr));
    SaveOptions(key.Get(), g_settings);
  }

  // The store keeps 8 characters; say so rather than let the next start fail to log in.
  if (PasswordLength(dialog) > int(kKeptPasswordLength))
    MessageBoxW(dialog,
                L"The password is used as entered until Tovi ends. Only its first 8 characters are "
                L"stored, so after a restart the password is those 8 characters.",
                L"Tovi", MB_OK | MB_ICONINFORMATION);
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
