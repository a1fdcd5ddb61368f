// The Options dialog from the real template: filling the fields from the settings, saving
// them to memory and to the store in their formats, the check boxes, the Run key, the
// refusals, Cancel, and a layout in which every control has room. All of HKEY_CURRENT_USER is
// redirected to a key of this program's own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs/options.h"
#include "dialogs/options_ids.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "tests/win32/redirected_registry.h"
#include "tests/win32/thread_pump.h"
#include "tests/win32/net_session_support.h"
#include "ui/run_key.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"
#include "util/cipher.h"

namespace {

// First, so the windows below never see the program's settings.
const testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new RedirectedRegistry("options"));

// Runs once before the tests. Google Test sets environments up in the order they were added, so
// the registry is already redirected by then.
class Environment : public testing::Environment {
 public:
  void SetUp() override {
    // This class set holds the IP address control. A dialog cannot be created when its template
    // names a window class that is not registered.
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    // The Dialog helper loads its template through this handle, so it must be set before the first
    // test opens one.
    g_windows.instance = GetModuleHandleA(nullptr);
  }
};
// The constant exists so that its initializer registers the environment before main runs. Google
// Test owns the object and deletes it.
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

// The result is ignored because a store that does not exist is just as good. Tests that check for
// absent values call this first, or a value saved by an earlier test would be found.
void ForgetStore() { RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tovi"); }

// The known state that most tests start from. Everything is zeroed before the fields are set,
// since the Cancel test compares whole structures byte by byte, and the refusal test relies on
// these exact texts.
Settings Sample() {
  Settings s = {};
  strcpy(s.OwnUinText, "12345");
  strcpy(s.PasswordText, "abc");
  strcpy(s.LoginHost, "login.example.net");
  s.LoginPort = 5190;
  s.Socks4Enabled = 0;
  s.Socks4Port = 1080;
  SetDefaultPreferences(s);
  return s;
}

// The dialog from template 102, modeless so the test can drive it; EndDialog hides it.
struct Dialog {
  // The fields are filled while the dialog is being created, so a test must set g_settings before
  // it constructs this.
  Dialog() {
    window =
        CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_OPTIONS), nullptr, OptionsDialogProc, 0);
    // The dialog has to be visible at first, because Ended takes a hidden window to mean that the
    // dialog was closed.
    ShowWindow(window, SW_SHOW);
  }
  // EndDialog on a modeless dialog hides the window but does not destroy it, so the window would
  // otherwise outlive the test.
  ~Dialog() { DestroyWindow(window); }
  std::string Text(int id) {
    // The buffer starts as zeros, so a missing control reads as an empty text. Anything past 1023
    // characters would be cut.
    char text[1024] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
  }
  void Set(int id, const char* text) { SetDlgItemTextA(window, id, text); }
  // The zero high word of the parameter is the code for a button click. SendMessage returns after
  // the dialog procedure has handled it, so a test can look at the outcome on the next line.
  void Command(int id) { SendMessageW(window, WM_COMMAND, id, 0); }
  bool Ended() { return !IsWindowVisible(window); }
  HWND window;
};

bool ReadValue(const char* name, void* data, DWORD size, DWORD* type = nullptr) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Tovi", 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
  DWORD got = size;
  bool ok = RegQueryValueExA(key, name, nullptr, type, static_cast<BYTE*>(data), &got) == ERROR_SUCCESS &&
            got == size;
  RegCloseKey(key);
  return ok;
}

DWORD ReadNumber(const char* name) {
  // The start value differs from every number the tests expect, so a failed read cannot pass for a
  // stored 0.
  DWORD value = 0xDEADBEEF, type = 0;
  EXPECT_TRUE(ReadValue(name, &value, 4, &type)) << name;
  EXPECT_EQ(type, DWORD(REG_DWORD)) << name;
  return value;
}

// The Run key's "Tovi" value, whole, as the wide functions read it; false when there is none.
bool RunEntry(std::wstring* command = nullptr) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, KEY_READ,
                    &key) != ERROR_SUCCESS)
    return false;
  wchar_t text[4096] = {};
  // One character of the buffer is held back, so the text stays terminated even if the stored
  // value has no ending zero.
  DWORD size = sizeof text - sizeof(wchar_t), type = 0;
  const bool found =
      RegQueryValueExW(key, L"Tovi", nullptr, &type, reinterpret_cast<BYTE*>(text), &size) == ERROR_SUCCESS;
  RegCloseKey(key);
  if (found && command) *command = text;
  // An entry of another type, such as REG_EXPAND_SZ, counts as none, though its text has already
  // been copied to the caller.
  return found && type == REG_SZ;
}

// The Run key and the keys above it, which the redirected registry would otherwise keep.
void ForgetRunKey() {
  // The deepest key comes first, because RegDeleteKeyW refuses to delete a key that still has
  // subkeys. Keys that are not there are passed over.
  for (const wchar_t* key :
       {L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", L"Software\\Microsoft\\Windows\\CurrentVersion",
        L"Software\\Microsoft\\Windows", L"Software\\Microsoft"})
    RegDeleteKeyW(HKEY_CURRENT_USER, key);
}

// The command expected in the Run key. The quotes keep a path with spaces together as one program
// name, and the wide call keeps characters outside the ANSI code page.
std::wstring OwnPathQuoted() {
  wchar_t path[4096] = {};
  GetModuleFileNameW(nullptr, path, 4096);
  return L"\"" + std::wstring(path) + L"\"";
}

}  // namespace

TEST(Options, FillsTheFields) {
  g_settings = Sample();
  // The dialog shows a value other than 0 or 1 as checked, while ConnectSocket uses the proxy for
  // 1 alone.
  g_settings.Socks4Enabled = 2;  // written by something else: still "on"
  strcpy(g_settings.Socks4Host, "proxy.example");
  Dialog d;
  ASSERT_TRUE(d.window);
  EXPECT_EQ(d.Text(IDC_OPTIONS_UIN), "12345");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PASSWORD), "abc");
  EXPECT_EQ(d.Text(IDC_OPTIONS_HOST), "login.example.net");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PORT), "5190");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PROXY_HOST), "proxy.example");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PROXY_PORT), "1080");
  EXPECT_EQ(IsDlgButtonChecked(d.window, IDC_OPTIONS_USE_PROXY), UINT(BST_CHECKED));
  // The password is never shown as typed.
  EXPECT_NE(GetWindowLongA(GetDlgItem(d.window, IDC_OPTIONS_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);

  g_settings.Socks4Enabled = 0;
  g_settings.Socks4Host[0] = 0;
  // The second dialog is opened while the first still stands. It takes its fields from the
  // settings as they are now, which shows that an empty proxy host stays an empty field.
  Dialog blank;
  EXPECT_EQ(blank.Text(IDC_OPTIONS_PROXY_HOST), "");
  EXPECT_EQ(IsDlgButtonChecked(blank.window, IDC_OPTIONS_USE_PROXY), UINT(BST_UNCHECKED));
}

TEST(Options, SavesToMemoryAndToTheStoreInTheirFormats) {
  ForgetStore();
  g_settings = Sample();
  // Saving turns this 2 into 1, in memory and in the store, because the check box passes on only
  // whether it is checked.
  g_settings.Socks4Enabled = 2;
  BoxWatcher notices("Tovi"), errors("Tovi - Error");
  Dialog d;
  // The text is 200 + 9 + 100 = 309 characters long. Cut at 255 it keeps the first two parts and
  // 46 of the x's.
  const std::string longHost = std::string(200, 'h') + ".example." + std::string(100, 'x');
  // Fifteen characters is the longest Uin that is accepted; the refusal test below uses sixteen.
  d.Set(IDC_OPTIONS_UIN, "123456789012345");
  d.Set(IDC_OPTIONS_PASSWORD, "abcdefghijklmnop");  // 16: accepted, and all of it kept
  d.Set(IDC_OPTIONS_HOST, longHost.c_str());
  d.Set(IDC_OPTIONS_PORT, "5191");
  d.Set(IDC_OPTIONS_PROXY_HOST, "192.168.0.1");
  d.Set(IDC_OPTIONS_PROXY_PORT, "");
  d.Command(IDC_OPTIONS_SAVE);
  EXPECT_TRUE(d.Ended());
  // The message is evaluated only when the check fails, so taking the first text does not touch an
  // empty list.
  EXPECT_TRUE(errors.Texts().empty()) << "refused: " << errors.Texts()[0];

  EXPECT_STREQ(g_settings.OwnUinText, "123456789012345");
  EXPECT_STREQ(g_settings.PasswordText, "abcdefghijklmnop");
  EXPECT_EQ(std::string(g_settings.LoginHost), longHost.substr(0, 255));  // cut at 255
  EXPECT_EQ(g_settings.LoginPort, 5191u);
  EXPECT_EQ(g_settings.Socks4Enabled, 1u);
  EXPECT_EQ(g_settings.Socks4Port, 0u);
  EXPECT_STREQ(g_settings.Socks4Host, "192.168.0.1");

  // The password is stored in two values: "login" holds the Uin and the first 8 characters, and
  // "loginrest" what is needed for the others.
  uint8_t login[24], rest[16];
  ASSERT_TRUE(ReadValue("login", login, sizeof login));
  ASSERT_TRUE(ReadValue("loginrest", rest, sizeof rest));
  char uin[kLoginTextSize], password[kPasswordTextSize];
  DecodeStoredLogin(login, sizeof login, uin, password);
  EXPECT_STREQ(uin, "123456789012345");
  EXPECT_STREQ(password, "abcdefgh") << "the form an older Tovi reads";
  // The rest is decoded together with the stored bytes of "login", so the two values have to be
  // written as a pair. The result replaces the short password in the buffer with all 16
  // characters.
  ASSERT_TRUE(DecodeLoginRest(rest, sizeof rest, login, password));
  EXPECT_STREQ(password, "abcdefghijklmnop");
  char host[256] = {};
  DWORD type = 0;
  // The size of 256 is the 255 kept characters and the ending zero, so this read also proves where
  // the host was cut.
  ASSERT_TRUE(ReadValue("hostname", host, 256, &type));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_EQ(std::string(host), longHost.substr(0, 255));
  EXPECT_EQ(ReadNumber("port"), 5191u);
  EXPECT_EQ(ReadNumber("socks4"), 1u);
  EXPECT_EQ(ReadNumber("socks4port"), 0u);
  // As a number the address is 0xC0A80001, and its bytes lie in the store as 1, 0, 168, 192.
  uint8_t address[4];
  ASSERT_TRUE(ReadValue("socks4ip", address, 4));
  EXPECT_EQ(address[3], 192);  // stored little-endian: the first field is the top byte
  EXPECT_EQ(address[2], 168);
  EXPECT_EQ(address[0], 1);
  char proxy[12] = {};
  ASSERT_TRUE(ReadValue("socks4host", proxy, 12, &type));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_STREQ(proxy, "192.168.0.1");

  // A notice that was posted rather than shown at once would appear only now, so the messages are
  // handled before the check that there was none.
  PumpPending();
  EXPECT_TRUE(notices.Texts().empty()) << "the whole password is kept: nothing to warn about";
}

TEST(Options, EmptyFieldsAreSavedAsTheyAre) {
  // The store must be empty here, or a "loginrest" left by the test before would hide that this
  // save writes none.
  ForgetStore();
  g_settings = Sample();
  BoxWatcher notices("Tovi");
  Dialog d;
  for (int id : {IDC_OPTIONS_UIN, IDC_OPTIONS_PASSWORD, IDC_OPTIONS_HOST, IDC_OPTIONS_PORT,
                 IDC_OPTIONS_PROXY_HOST, IDC_OPTIONS_PROXY_PORT})
    d.Set(id, "");
  d.Command(IDC_OPTIONS_SAVE);
  EXPECT_TRUE(d.Ended());
  EXPECT_STREQ(g_settings.OwnUinText, "");
  EXPECT_STREQ(g_settings.LoginHost, "");
  EXPECT_EQ(g_settings.LoginPort, 0u);
  EXPECT_STREQ(g_settings.Socks4Host, "");
  // Empty texts are still stored, as 24 enciphered bytes. The expected value is made by running 24
  // zero bytes through the same cipher.
  uint8_t login[24], expected[24] = {};
  ASSERT_TRUE(ReadValue("login", login, sizeof login));
  EncipherStoredLogin(expected);
  EXPECT_EQ(0, memcmp(login, expected, 24));
  // An empty proxy host leaves no address to store, so the number form is written as 0.
  EXPECT_EQ(ReadNumber("socks4ip"), 0u);
  uint8_t rest[16];
  EXPECT_FALSE(ReadValue("loginrest", rest, sizeof rest)) << "no password past 8 characters, no rest";
  EXPECT_TRUE(notices.Texts().empty());
}

TEST(Options, TooLongEntriesAreRefusedAndChangeNothing) {
  // The limits are 15 characters for the Uin and 16 for the password; the long texts here have 16
  // and 17. The first case breaks both limits and must give one message, not two.
  const struct {
    const char* uin;
    const char* password;
    const char* message;
  } cases[] = {
      {"1234567890123456", "abcdefghijklmnopq", "Password is too long"},  // both: the password's only
      {"12345", "abcdefghijklmnopq", "Password is too long"},
      {"1234567890123456", "abc", "Uin is too long"},
  };
  for (const auto& c : cases) {
    ForgetStore();
    g_settings = Sample();
    BoxWatcher boxes("Tovi - Error");
    Dialog d;
    d.Set(IDC_OPTIONS_UIN, c.uin);
    d.Set(IDC_OPTIONS_PASSWORD, c.password);
    // This change is valid by itself. It must be dropped with the rest, because a refused save is
    // all or nothing.
    d.Set(IDC_OPTIONS_HOST, "changed");
    d.Command(IDC_OPTIONS_SAVE);
    PumpUntil([&] { return !boxes.Texts().empty(); });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.uin;
    // The box must belong to the dialog, which keeps the user from going on in the dialog behind
    // it.
    EXPECT_EQ(boxes.Owners(), std::vector<HWND>{d.window});
    EXPECT_FALSE(d.Ended()) << "the dialog stays";
    EXPECT_EQ(d.Text(IDC_OPTIONS_PASSWORD), c.password) << "fields as the user left them";
    EXPECT_STREQ(g_settings.PasswordText, "abc");
    EXPECT_STREQ(g_settings.OwnUinText, "12345");
    EXPECT_STREQ(g_settings.LoginHost, "login.example.net");
    uint8_t login[24];
    EXPECT_FALSE(ReadValue("login", login, sizeof login)) << "nothing stored";
  }
}

TEST(Options, CancelAndCloseChangeNothing) {
  for (bool close : {false, true}) {
    ForgetStore();
    g_settings = Sample();
    Dialog d;
    d.Set(IDC_OPTIONS_UIN, "999");
    d.Set(IDC_OPTIONS_PASSWORD, "zzz");
    d.Set(IDC_OPTIONS_HOST, "elsewhere");
    d.Set(IDC_OPTIONS_PORT, "1");
    d.Set(IDC_OPTIONS_PROXY_PORT, "2");
    CheckDlgButton(d.window, IDC_OPTIONS_USE_PROXY, BST_CHECKED);
    d.Set(IDC_OPTIONS_PROXY_HOST, "1.2.3.4");
    // Each of these boxes is turned to the opposite of what it shows, so a dialog that applied a
    // click at once would be caught whatever the default is.
    for (int id : {IDC_OPTIONS_MD5_LOGIN, IDC_OPTIONS_KEEP_HISTORY, IDC_OPTIONS_START_WITH_WINDOWS})
      CheckDlgButton(d.window, id, IsDlgButtonChecked(d.window, id) ? BST_UNCHECKED : BST_CHECKED);
    // Both ways out are tried: the close button's message in the second round and the Cancel
    // command in the first.
    if (close)
      SendMessageW(d.window, WM_CLOSE, 0, 0);
    else
      d.Command(IDC_OPTIONS_CANCEL);
    EXPECT_TRUE(d.Ended());
    Settings expected = Sample();
    // Comparing the whole structure also catches a change to a setting that this test does not
    // name.
    EXPECT_EQ(0, memcmp(&g_settings, &expected, sizeof expected)) << close;
    // The start-with-Windows box was changed above, but the Run key must wait for a save.
    EXPECT_FALSE(RunEntry()) << close;
    uint8_t login[24];
    EXPECT_FALSE(ReadValue("login", login, sizeof login)) << close;
  }
}

// An accessibility or automation tool presses "Save and Exit" with a message sent from its
// own thread: the dialog still reads the whole password it holds, for the length check and
// for what it stores.
DWORD WINAPI PressSaveFromAnotherThread(void* dialog) {
  // The message is handled on the dialog's own thread while this one waits for the answer, so that
  // thread has to keep taking messages until the send returns.
  SendMessageW(static_cast<HWND>(dialog), WM_COMMAND, IDC_OPTIONS_SAVE, 0);
  return 0;
}

TEST(Options, SaveSentFromAnotherThreadReadsThePasswordItHolds) {
  const struct {
    const char* password;
    const char* refusal;  // null: saved
  } cases[] = {
      {"secret7", nullptr},
      {"abcdefghijklmnopq", "Password is too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.password);
    ForgetStore();
    g_settings = Sample();
    BoxWatcher boxes("Tovi - Error");
    Dialog d;
    d.Set(IDC_OPTIONS_PASSWORD, c.password);
    ASSERT_TRUE(RunOnSecondThread(PressSaveFromAnotherThread, d.window));
    uint8_t login[24];
    if (c.refusal) {
      // Waiting for either outcome lets a save that was wrongly accepted fail at once instead of
      // running into the time limit.
      PumpUntil([&] { return !boxes.Texts().empty() || d.Ended(); });
      EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.refusal});
      EXPECT_FALSE(d.Ended());
      EXPECT_STREQ(g_settings.PasswordText, "abc");
      EXPECT_FALSE(ReadValue("login", login, sizeof login));
      continue;
    }
    EXPECT_TRUE(d.Ended());
    EXPECT_STREQ(g_settings.PasswordText, c.password);
    ASSERT_TRUE(ReadValue("login", login, sizeof login));
    char uin[kLoginTextSize], password[kPasswordTextSize];
    DecodeStoredLogin(login, sizeof login, uin, password);
    // The password has 7 characters and fits the 8 that "login" holds, so this value alone gives
    // it back whole.
    EXPECT_STREQ(password, c.password);
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

// Each preference is a check box with its text, filled from the settings (their defaults on a
// new store), saved to memory and the store, and read back by the next start.
TEST(Options, TheCheckBoxesFillSaveAndComeBack) {
  const struct {
    int id;
    const char* text;
    // A pointer to the member lets one loop check the same flag in two structures: the settings in
    // memory and those loaded afresh.
    bool Settings::*on;
    bool byDefault;
  } boxes[] = {
      {IDC_OPTIONS_MD5_LOGIN, "Use MD5 login", &Settings::Md5Login, false},
      {IDC_OPTIONS_KEEP_HISTORY, "Keep conversation history", &Settings::KeepHistory, true},
      {IDC_OPTIONS_SEND_WITH_ENTER, "Send with Enter", &Settings::SendWithEnter, true},
      {IDC_OPTIONS_PLAY_SOUNDS, "Play sounds", &Settings::PlaySounds, true},
      {IDC_OPTIONS_SHOW_GROUPS, "Show groups", &Settings::ShowGroups, true},
      {IDC_OPTIONS_HIDE_OFFLINE, "Hide offline contacts", &Settings::HideOffline, false},
      {IDC_OPTIONS_SIGN_ON_AT_START, "Sign on when Tovi starts", &Settings::SignOnAtStart, false},
      {IDC_OPTIONS_START_WITH_WINDOWS, "Start Tovi with Windows", &Settings::StartWithWindows, false},
  };
  ForgetStore();
  {
    DWORD disposition = 0;
    // The store has just been forgotten, so this load finds no saved flags that could override the
    // defaults the first round expects.
    HKEY key = OpenSettingsKey(KEY_READ | KEY_WRITE, &disposition);
    g_settings = Sample();
    LoadSettings(key, disposition, g_settings);  // a first start
    RegCloseKey(key);
  }
  // The first round expects the defaults, turns every box over and saves. The second expects the
  // opposites, clicks each back and saves again. "Play sounds", for example, goes from on to off
  // and back to on.
  for (bool flip : {false, true}) {
    Dialog d;
    for (const auto& b : boxes) {
      HWND box = GetDlgItem(d.window, b.id);
      ASSERT_TRUE(box) << b.text;
      EXPECT_EQ(d.Text(b.id), b.text);
      EXPECT_EQ(GetWindowLongA(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX) << b.text;
      EXPECT_EQ(IsDlgButtonChecked(d.window, b.id) == BST_CHECKED, flip ? !b.byDefault : b.byDefault)
          << b.text;
      if (!flip) CheckDlgButton(d.window, b.id, b.byDefault ? BST_UNCHECKED : BST_CHECKED);
    }
    if (flip) {
      // Back to the defaults, through the keyboard's way: a click on each that differs.
      for (const auto& b : boxes) SendDlgItemMessageA(d.window, b.id, BM_CLICK, 0, 0);
    }
    d.Command(IDC_OPTIONS_SAVE);
    ASSERT_TRUE(d.Ended());
    // This starts from the defaults, so in the first round a flag that was not stored or not
    // loaded keeps its default and fails the check below.
    Settings next = Sample();
    DWORD disposition = 0;
    HKEY key = OpenSettingsKey(KEY_READ | KEY_WRITE, &disposition);
    LoadSettings(key, disposition, next);
    RegCloseKey(key);
    for (const auto& b : boxes) {
      const bool want = flip ? b.byDefault : !b.byDefault;
      EXPECT_EQ(g_settings.*b.on, want) << b.text << ", in memory";
      EXPECT_EQ(next.*b.on, want) << b.text << ", at the next start";
    }
  }
  // After the second round a missing value would look the same as a stored default, so one flag
  // that is off and one that is on are read straight from the store.
  EXPECT_EQ(ReadNumber("md5login"), 0u);
  EXPECT_EQ(ReadNumber("history"), 1u);
}

// "Start Tovi with Windows" takes effect on Save: the Run key names this program, quoted, and
// loses it again when the box is cleared.
TEST(Options, StartWithWindowsWritesTheRunKeyOnSave) {
  ForgetStore();
  RemoveRunEntry();
  // The sequence covers writing the entry, removing it, and doing both again after a removal. It
  // ends with the box cleared.
  for (bool on : {true, false, true, false}) {
    g_settings = Sample();
    // The setting starts as the opposite of what the box will say, so each save has a change to
    // carry out.
    g_settings.StartWithWindows = !on;
    Dialog d;
    CheckDlgButton(d.window, IDC_OPTIONS_START_WITH_WINDOWS, on ? BST_CHECKED : BST_UNCHECKED);
    d.Command(IDC_OPTIONS_SAVE);
    ASSERT_TRUE(d.Ended());
    std::wstring command;
    EXPECT_EQ(RunEntry(&command), on);
    if (on) {
      EXPECT_EQ(command, OwnPathQuoted());
    }
    // This flag is stored as text, one digit and its ending zero, and so takes 2 bytes, unlike
    // "md5login" and "history", which are numbers.
    char text[4] = {};
    EXPECT_TRUE(ReadValue("startwithwindows", text, 2));
    EXPECT_STREQ(text, on ? "1" : "0");
  }
  ForgetRunKey();
}

TEST(RunKey, AnyPathIsWrittenQuotedThroughTheWideFunctions) {
  // The second path mixes Latin, Japanese and Greek letters, which would be damaged by a
  // conversion to a code page lacking any of them. The third has more than 300 characters, past
  // the usual limit of 260 for a path.
  const std::wstring paths[] = {
      L"C:\\Program Files\\Tovi\\Tovi.exe",
      L"C:\\Users\\J\u00F6rg \u65E5\u672C\\Desktop\\Tovi \u0394.exe",
      L"D:\\" + std::wstring(300, L'\u00E9') + L"\\Tovi.exe",
  };
  for (const std::wstring& path : paths) {
    ASSERT_TRUE(WriteRunEntry(path.c_str()));
    std::wstring command;
    ASSERT_TRUE(RunEntry(&command));
    EXPECT_EQ(command, L"\"" + path + L"\"");
  }
  EXPECT_FALSE(WriteRunEntry(L"C:\\a\"b.exe")) << "no Windows path holds a quote";
  EXPECT_FALSE(WriteRunEntry(L""));
  EXPECT_TRUE(RemoveRunEntry());
  EXPECT_FALSE(RunEntry());
  EXPECT_TRUE(RemoveRunEntry()) << "removing what is not there";
  // The switch behind the check box, called directly: on writes this program's own path, and off
  // removes the entry.
  ASSERT_TRUE(SetStartWithWindows(true));
  std::wstring own;
  ASSERT_TRUE(RunEntry(&own));
  EXPECT_EQ(own, OwnPathQuoted());
  ASSERT_TRUE(SetStartWithWindows(false));
  EXPECT_FALSE(RunEntry());
  ForgetRunKey();
}

// Every control lies inside the dialog, inside the group box it belongs to, clear of the
// others, and each text has room for itself in the dialog's own font.
TEST(Options, EveryControlHasRoomForItsText) {
  g_settings = Sample();
  Dialog d;
  RECT client;
  GetClientRect(d.window, &client);
  struct Control {
    HWND window;
    RECT rect;
    std::string text, kind;
    LONG style;
  };
  std::vector<Control> controls;
  // The walk goes through the dialog's direct children, so a control added to the template is
  // checked without a change here.
  for (HWND c = GetWindow(d.window, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    Control control{c, {}, {}, {}, GetWindowLongA(c, GWL_STYLE)};
    GetWindowRect(c, &control.rect);
    // The rectangle comes in screen coordinates and is turned into the dialog's client
    // coordinates, as two points, so that it can be compared with the client area.
    MapWindowPoints(nullptr, d.window, reinterpret_cast<POINT*>(&control.rect), 2);
    char text[256] = {}, kind[64] = {};
    GetWindowTextA(c, text, sizeof text);
    GetClassNameA(c, kind, sizeof kind);
    control.text = text;
    control.kind = kind;
    controls.push_back(control);
  }
  // The class has to be checked as well, since the low style bits mean something else for an edit
  // or a static control.
  auto isGroup = [](const Control& c) {
    return (c.style & BS_TYPEMASK) == BS_GROUPBOX && c.kind == "Button";
  };
  auto inside = [](const RECT& a, const RECT& b) {
    return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
  };
  // The comparisons are strict, so controls that merely share an edge do not overlap: one ending
  // at 50 and one starting at 50 are fine.
  auto overlap = [](const RECT& a, const RECT& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
  };
  HDC dc = GetDC(d.window);
  // Without the dialog's font the texts would be measured in the device context's default font,
  // and the widths would not be those on the screen.
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(d.window, WM_GETFONT, 0, 0)));
  for (const Control& c : controls) {
    EXPECT_TRUE(inside(c.rect, client)) << c.text << " lies outside the dialog";
    if (isGroup(c)) continue;
    int groups = 0;
    for (const Control& g : controls)
      if (isGroup(g) && inside(c.rect, g.rect)) ++groups;
    const LONG type = c.style & BS_TYPEMASK;
    // Push buttons may stand outside the group boxes, as the rest of the controls may not.
    if (c.kind != "Button" || (type != BS_PUSHBUTTON && type != BS_DEFPUSHBUTTON)) {
      EXPECT_EQ(groups, 1) << c.text << " belongs to no group box, or to two";
    }
    for (const Control& o : controls) {
      if (&o == &c || isGroup(o)) continue;
      EXPECT_FALSE(overlap(c.rect, o.rect)) << c.text << " overlaps " << o.text;
    }
    // An edit field can scroll its text, so its content sets no minimum width.
    if (c.text.empty() || c.kind == "Edit") continue;
    std::string shown;  // as drawn: a mnemonic's '&' takes no room
    for (char ch : c.text)
      if (ch != '&') shown += ch;
    SIZE size;
    GetTextExtentPoint32A(dc, shown.c_str(), int(shown.size()), &size);
    // A check box's text starts after its box, about a line's height in.
    const bool checkBox = c.kind == "Button" && (type == BS_AUTOCHECKBOX || type == BS_CHECKBOX);
    // With text 13 pixels high, a check box gives up 17 pixels to its box and the gap, and the
    // text has to fit in what is left.
    const int room = c.rect.right - c.rect.left - (checkBox ? size.cy + 4 : 0);
    EXPECT_LE(size.cx, room) << '"' << c.text << "\" is cut short";
    EXPECT_LE(size.cy, c.rect.bottom - c.rect.top) << '"' << c.text << "\" is too low for its text";
  }
  // No two group boxes overlap.
  for (const Control& a : controls) {
    for (const Control& b : controls) {
      // Comparing the addresses takes each pair once and keeps a group box from being compared
      // with itself; both are elements of the same vector, so their order is well defined.
      if (&a < &b && isGroup(a) && isGroup(b)) {
        EXPECT_FALSE(overlap(a.rect, b.rect)) << a.text << " / " << b.text;
      }
    }
  }
  // The old font goes back first, because a device context should be released with the objects it
  // came with.
  SelectObject(dc, old);
  ReleaseDC(d.window, dc);
}
