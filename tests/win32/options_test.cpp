// The Options dialog from the real template: filling the fields from the settings, saving
// them to memory and to the store in their formats, the refusals, and Cancel. All of
// HKEY_CURRENT_USER is redirected to a key of this program's own.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "dialogs/options.h"
#include "dialogs/options_ids.h"
#include "protocol/settings.h"
#include "resources/resource_ids.h"
#include "tests/win32/redirected_registry.h"
#include "tests/win32/thread_pump.h"
#include "tests/win32/net_session_support.h"
#include "ui/window_state.h"
#include "util/cipher.h"

namespace {

// First, so the windows below never see the program's settings.
const testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new RedirectedRegistry("options"));

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    g_windows.instance = GetModuleHandleA(nullptr);
  }
};
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

void ForgetStore() { RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\Tovi"); }

Settings Sample() {
  Settings s = {};
  strcpy(s.OwnUinText, "12345");
  strcpy(s.PasswordText, "abc");
  strcpy(s.LoginHost, "login.example.net");
  s.LoginPort = 5190;
  s.Socks4Enabled = 0;
  s.Socks4Address = 0;
  s.Socks4Port = 1080;
  return s;
}

// The dialog from template 102, modeless so the test can drive it; EndDialog hides it.
struct Dialog {
  Dialog() {
    window =
        CreateDialogParamA(g_windows.instance, MAKEINTRESOURCEA(IDD_OPTIONS), nullptr, OptionsDialogProc, 0);
    ShowWindow(window, SW_SHOW);
  }
  ~Dialog() { DestroyWindow(window); }
  std::string Text(int id) {
    char text[256] = {};
    GetDlgItemTextA(window, id, text, sizeof text);
    return text;
  }
  void Set(int id, const char* text) { SetDlgItemTextA(window, id, text); }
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
  DWORD value = 0xDEADBEEF, type = 0;
  EXPECT_TRUE(ReadValue(name, &value, 4, &type)) << name;
  EXPECT_EQ(type, DWORD(REG_DWORD)) << name;
  return value;
}

}  // namespace

TEST(Options, FillsTheFieldsAndLeavesANoughtAddressBlank) {
  g_settings = Sample();
  g_settings.Socks4Enabled = 2;  // written by something else: still "on"
  Dialog d;
  ASSERT_TRUE(d.window);
  EXPECT_EQ(d.Text(IDC_OPTIONS_UIN), "12345");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PASSWORD), "abc");
  EXPECT_EQ(d.Text(IDC_OPTIONS_HOST), "login.example.net");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PORT), "5190");
  EXPECT_EQ(d.Text(IDC_OPTIONS_PROXY_PORT), "1080");
  EXPECT_TRUE(SendDlgItemMessageA(d.window, IDC_OPTIONS_PROXY_ADDRESS, IPM_ISBLANK, 0, 0));
  EXPECT_EQ(IsDlgButtonChecked(d.window, IDC_OPTIONS_USE_PROXY), UINT(BST_CHECKED));
  // The password is never shown as typed.
  EXPECT_NE(GetWindowLongA(GetDlgItem(d.window, IDC_OPTIONS_PASSWORD), GWL_STYLE) & ES_PASSWORD, 0);

  g_settings.Socks4Address = 0xC0A80001;
  g_settings.Socks4Enabled = 0;
  Dialog withAddress;
  DWORD address = 0;
  SendDlgItemMessageA(withAddress.window, IDC_OPTIONS_PROXY_ADDRESS, IPM_GETADDRESS, 0, LPARAM(&address));
  EXPECT_EQ(address, 0xC0A80001u);
  EXPECT_EQ(IsDlgButtonChecked(withAddress.window, IDC_OPTIONS_USE_PROXY), UINT(BST_UNCHECKED));
}

TEST(Options, SavesToMemoryAndToTheStoreInTheirFormats) {
  ForgetStore();
  g_settings = Sample();
  g_settings.Socks4Enabled = 2;
  BoxWatcher notices("Tovi");
  Dialog d;
  d.Set(IDC_OPTIONS_UIN, "123456789012345");
  d.Set(IDC_OPTIONS_PASSWORD, "abcdefghijklmno");  // 15: accepted, 8 survive a restart
  d.Set(IDC_OPTIONS_HOST, "0123456789012345678901234567890123456789");
  d.Set(IDC_OPTIONS_PORT, "5191");
  d.Set(IDC_OPTIONS_PROXY_PORT, "");
  SendDlgItemMessageA(d.window, IDC_OPTIONS_PROXY_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 0, 1));
  d.Command(IDC_OPTIONS_SAVE);
  EXPECT_TRUE(d.Ended());

  EXPECT_STREQ(g_settings.OwnUinText, "123456789012345");
  EXPECT_STREQ(g_settings.PasswordText, "abcdefghijklmno");
  EXPECT_STREQ(g_settings.LoginHost, "0123456789012345678901234567890");  // cut at 31
  EXPECT_EQ(g_settings.LoginPort, 5191u);
  EXPECT_EQ(g_settings.Socks4Enabled, 1u);
  EXPECT_EQ(g_settings.Socks4Port, 0u);
  EXPECT_EQ(g_settings.Socks4Address, 0xC0A80001u);

  uint8_t login[24];
  ASSERT_TRUE(ReadValue("login", login, sizeof login));
  char uin[16], password[16];
  DecodeStoredLogin(login, sizeof login, uin, password);
  EXPECT_STREQ(uin, "123456789012345");
  EXPECT_STREQ(password, "abcdefgh");
  char host[32] = {};
  DWORD type = 0;
  ASSERT_TRUE(ReadValue("hostname", host, 32, &type));
  EXPECT_EQ(type, DWORD(REG_SZ));
  EXPECT_STREQ(host, "0123456789012345678901234567890");
  EXPECT_EQ(ReadNumber("port"), 5191u);
  EXPECT_EQ(ReadNumber("socks4"), 1u);
  EXPECT_EQ(ReadNumber("socks4port"), 0u);
  uint8_t address[4];
  ASSERT_TRUE(ReadValue("socks4ip", address, 4));
  EXPECT_EQ(address[3], 192);  // stored little-endian: the first field is the top byte
  EXPECT_EQ(address[2], 168);
  EXPECT_EQ(address[0], 1);

  PumpUntil([&] { return !notices.Texts().empty(); });
  ASSERT_EQ(notices.Texts().size(), 1u);
  EXPECT_NE(notices.Texts()[0].find("first 8 characters"), std::string::npos);
}

TEST(Options, EmptyFieldsAreSavedAsTheyAre) {
  ForgetStore();
  g_settings = Sample();
  BoxWatcher notices("Tovi");
  Dialog d;
  for (int id :
       {IDC_OPTIONS_UIN, IDC_OPTIONS_PASSWORD, IDC_OPTIONS_HOST, IDC_OPTIONS_PORT, IDC_OPTIONS_PROXY_PORT})
    d.Set(id, "");
  d.Command(IDC_OPTIONS_SAVE);
  EXPECT_TRUE(d.Ended());
  EXPECT_STREQ(g_settings.OwnUinText, "");
  EXPECT_STREQ(g_settings.LoginHost, "");
  EXPECT_EQ(g_settings.LoginPort, 0u);
  EXPECT_EQ(g_settings.Socks4Address, 0u);
  uint8_t login[24], expected[24] = {};
  ASSERT_TRUE(ReadValue("login", login, sizeof login));
  EncipherStoredLogin(expected);
  EXPECT_EQ(0, memcmp(login, expected, 24));
  EXPECT_EQ(ReadNumber("socks4ip"), 0u);
  EXPECT_TRUE(notices.Texts().empty()) << "no password, nothing to warn about";
}

TEST(Options, TooLongEntriesAreRefusedAndChangeNothing) {
  const struct {
    const char* uin;
    const char* password;
    const char* message;
  } cases[] = {
      {"1234567890123456", "abcdefghijklmnop", "Password is too long"},  // both: the password's only
      {"12345", "abcdefghijklmnop", "Password is too long"},
      {"1234567890123456", "abc", "Uin is too long"},
  };
  for (const auto& c : cases) {
    ForgetStore();
    g_settings = Sample();
    BoxWatcher boxes("Tovi - Error");
    Dialog d;
    d.Set(IDC_OPTIONS_UIN, c.uin);
    d.Set(IDC_OPTIONS_PASSWORD, c.password);
    d.Set(IDC_OPTIONS_HOST, "changed");
    d.Command(IDC_OPTIONS_SAVE);
    PumpUntil([&] { return !boxes.Texts().empty(); });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{c.message}) << c.uin;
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
    SendDlgItemMessageA(d.window, IDC_OPTIONS_PROXY_ADDRESS, IPM_SETADDRESS, 0, MAKEIPADDRESS(1, 2, 3, 4));
    if (close)
      SendMessageW(d.window, WM_CLOSE, 0, 0);
    else
      d.Command(IDC_OPTIONS_CANCEL);
    EXPECT_TRUE(d.Ended());
    Settings expected = Sample();
    EXPECT_EQ(0, memcmp(&g_settings, &expected, sizeof expected)) << close;
    uint8_t login[24];
    EXPECT_FALSE(ReadValue("login", login, sizeof login)) << close;
  }
}

// An accessibility or automation tool presses "Save and Exit" with a message sent from its
// own thread: the dialog still reads the whole password it holds, for the length check and
// for what it stores.
DWORD WINAPI PressSaveFromAnotherThread(void* dialog) {
  SendMessageW(static_cast<HWND>(dialog), WM_COMMAND, IDC_OPTIONS_SAVE, 0);
  return 0;
}

TEST(Options, SaveSentFromAnotherThreadReadsThePasswordItHolds) {
  const struct {
    const char* password;
    const char* refusal;  // null: saved
  } cases[] = {
      {"secret7", nullptr},
      {"abcdefghijklmnop", "Password is too long"},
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
    char uin[16], password[16];
    DecodeStoredLogin(login, sizeof login, uin, password);
    EXPECT_STREQ(password, c.password);
    EXPECT_TRUE(boxes.Texts().empty());
  }
}
