// The settings store in the registry: first run, later runs, the login's round trip, and
// stored values that are missing, short, long or of the wrong kind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/settings_store.h"
#include "util/cipher.h"

namespace {

// Each test works on a key of its own below this one, never on the program's.
constexpr char kTestRoot[] = "Software\\ToviTests";

struct TestKey {
  std::string path;
  HKEY key = nullptr;
  DWORD disposition = 0;

  explicit TestKey(const char* name) : path(std::string(kTestRoot) + "\\" + name) {
    RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
  }
  ~TestKey() {
    Close();
    RegDeleteKeyA(HKEY_CURRENT_USER, path.c_str());
  }
  HKEY Open() {
    Close();
    RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key,
                    &disposition);
    return key;
  }
  void Close() {
    if (key) RegCloseKey(key);
    key = nullptr;
  }
  // One start of the program: open the key as start-up does and load the settings.
  Settings Start() {
    Settings s = {};
    Open();
    LoadSettings(key, disposition, s);
    Close();
    return s;
  }
  std::vector<std::string> ValueNames() {
    std::vector<std::string> names;
    Open();
    for (DWORD i = 0;; ++i) {
      char name[64];
      DWORD size = sizeof name;
      if (RegEnumValueA(key, i, name, &size, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
      names.push_back(name);
    }
    Close();
    return names;
  }
  void SetBinary(const char* name, DWORD type, const void* data, DWORD size) {
    Open();
    RegSetValueExA(key, name, 0, type, static_cast<const BYTE*>(data), size);
    Close();
  }
  void SetNumber(const char* name, DWORD value) { SetBinary(name, REG_DWORD, &value, sizeof value); }
  void Delete(const char* name) {
    Open();
    RegDeleteValueA(key, name);
    Close();
  }
  std::vector<uint8_t> Get(const char* name) {
    Open();
    std::vector<uint8_t> data(256);
    DWORD size = DWORD(data.size());
    if (RegQueryValueExA(key, name, nullptr, nullptr, data.data(), &size) != ERROR_SUCCESS) size = 0;
    Close();
    data.resize(size);
    return data;
  }
};

Settings Saved(const char* uin, const char* password, const char* host, uint32_t port) {
  Settings s = {};
  strcpy(s.OwnUinText, uin);
  strcpy(s.PasswordText, password);
  strcpy(s.LoginHost, host);
  s.LoginPort = port;
  return s;
}

void Save(TestKey& t, const Settings& s) {
  t.Open();
  SaveOptions(t.key, s);
  t.Close();
}

}  // namespace

TEST(SettingsStore, FirstStartWritesExactlyLoginHostnameAndPort) {
  TestKey t("first");
  Settings s = t.Start();
  EXPECT_STREQ(s.OwnUinText, "");
  EXPECT_STREQ(s.PasswordText, "");
  EXPECT_STREQ(s.LoginHost, "login.icq.com");
  EXPECT_EQ(s.LoginPort, 5190u);
  std::vector<std::string> names = t.ValueNames();
  std::sort(names.begin(), names.end());  // the registry's enumeration order is its own
  EXPECT_EQ(names, (std::vector<std::string>{"hostname", "login", "port"}));
  std::vector<uint8_t> login = t.Get("login");
  ASSERT_EQ(login.size(), 24u);
  std::vector<uint8_t> host = t.Get("hostname");
  EXPECT_EQ(std::string(host.begin(), host.end()), std::string("login.icq.com", 14));
  EXPECT_EQ(t.Get("port"), (std::vector<uint8_t>{0x46, 0x14, 0, 0}));

  // The second start takes the existing path and reads back the same.
  Settings again = t.Start();
  EXPECT_STREQ(again.OwnUinText, "");
  EXPECT_STREQ(again.PasswordText, "");
  EXPECT_STREQ(again.LoginHost, "login.icq.com");
  EXPECT_EQ(again.LoginPort, 5190u);
  EXPECT_EQ(t.ValueNames().size(), 3u);
}

TEST(SettingsStore, LoginRoundTripKeepsEightPasswordCharacters) {
  struct Case {
    const char* uin;
    const char* password;
    const char* after;
  };
  for (Case c : {Case{"123456789012345", "abcdefgh", "abcdefgh"}, Case{"10001", "abcdefghijkl", "abcdefgh"},
                 Case{"", "", ""}, Case{"7", "x", "x"}}) {
    TestKey t("roundtrip");
    t.Start();
    Settings written = Saved(c.uin, c.password, "icq.example", 5191);
    written.Socks4Enabled = 1;
    written.Socks4Address = 0xC0A80001;
    written.Socks4Port = 1080;
    Save(t, written);
    Settings s = t.Start();
    EXPECT_STREQ(s.OwnUinText, c.uin);
    EXPECT_STREQ(s.PasswordText, c.after) << c.password;
    EXPECT_STREQ(s.LoginHost, "icq.example");
    EXPECT_EQ(s.LoginPort, 5191u);
    EXPECT_EQ(s.Socks4Enabled, 1u);
    EXPECT_EQ(s.Socks4Address, 0xC0A80001u);
    EXPECT_EQ(s.Socks4Port, 1080u);
    EXPECT_EQ(t.Get("socks4ip"), (std::vector<uint8_t>{1, 0, 168, 192}));
  }
}

TEST(SettingsStore, MissingLoginResetsHostAndPortAndLeavesTheProxyOff) {
  TestKey t("nologin");
  t.Start();
  Settings written = Saved("42", "pw", "other.host", 6000);
  written.Socks4Enabled = 1;
  Save(t, written);
  t.Delete("login");
  Settings s = t.Start();
  EXPECT_STREQ(s.LoginHost, "login.icq.com");
  EXPECT_EQ(s.LoginPort, 5190u);
  EXPECT_EQ(s.Socks4Enabled, 0u);
  EXPECT_EQ(t.Get("port"), (std::vector<uint8_t>{0x46, 0x14, 0, 0}));
  EXPECT_EQ(t.Get("socks4"), (std::vector<uint8_t>{1, 0, 0, 0}));  // not rewritten, only not used
}

TEST(SettingsStore, OddStoredValuesAreReadWithoutOverrun) {
  TestKey t("odd");
  t.Start();
  // A login longer than 24 bytes: the first-run path.
  Save(t, Saved("55", "pw", "kept.host", 1));
  uint8_t longLogin[25] = {};
  t.SetBinary("login", REG_BINARY, longLogin, sizeof longLogin);
  EXPECT_STREQ(t.Start().LoginHost, "login.icq.com");

  // A login shorter than 24 bytes deciphers as if zero-filled; a hostname without terminator
  // that fills its 32 bytes gives its first 31 characters; a port of the wrong size is not taken.
  Save(t, Saved("99", "pw", "h", 7));
  std::vector<uint8_t> login = t.Get("login");
  t.SetBinary("login", REG_BINARY, login.data(), 8);
  std::string host(32, 'h');
  t.SetBinary("hostname", REG_BINARY, host.data(), 32);
  t.SetBinary("port", REG_BINARY, "\x01\x02", 2);
  Settings s = t.Start();
  EXPECT_EQ(std::string(s.LoginHost), std::string(31, 'h'));
  EXPECT_EQ(s.LoginPort, 0u);
  EXPECT_STREQ(s.OwnUinText, "99");  // the Uin lies in the first block, which survived
  EXPECT_LT(strlen(s.PasswordText), 16u);

  // A Uin field without any zero byte yields at most 15 characters.
  uint8_t plain[24];
  memset(plain, '7', sizeof plain);
  uint8_t stored[24];
  memcpy(stored, plain, sizeof stored);
  EncipherStoredLogin(stored);
  t.SetBinary("login", REG_BINARY, stored, sizeof stored);
  s = t.Start();
  EXPECT_EQ(std::string(s.OwnUinText), std::string(15, '7'));
  EXPECT_EQ(std::string(s.PasswordText), std::string(8, '7'));
}

TEST(SettingsStore, ProxyOnlyForOneAndPositionOnlyForSixteenBytes) {
  TestKey t("proxy");
  t.Start();
  t.SetNumber("socks4", 2);
  EXPECT_EQ(t.Start().Socks4Enabled, 2u);  // kept as stored; only 1 selects the proxy

  int32_t place[4] = {0, 0, 0, 0};
  t.Open();
  EXPECT_FALSE(ReadWindowPosition(t.key, place));
  t.Close();
  const int32_t stored[5] = {40, 50, 160, 320, 9};
  for (DWORD size : {16u, 12u, 20u}) {
    t.SetBinary("position", REG_BINARY, stored, size);
    int32_t got[4] = {-1, -1, -1, -1};
    t.Open();
    bool ok = ReadWindowPosition(t.key, got);
    t.Close();
    EXPECT_EQ(ok, size == 16) << size;
    if (size == 16)
      EXPECT_EQ(std::vector<int32_t>(got, got + 4), (std::vector<int32_t>{40, 50, 160, 320}));
    else
      EXPECT_EQ(got[0], -1) << size;
  }
}

// The conversation preferences are on unless the store says 0; a value that is not 0 or 1,
// or not a DWORD, leaves the default.
TEST(SettingsStore, ConversationPreferencesAreOnUnlessStoredOff) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, DWORD>> stored;
    bool history, enter, sounds;
  };
  const Case cases[] = {
      {"nothing stored", {}, true, true, true},
      {"all off", {{"history", 0}, {"sendwithenter", 0}, {"sounds", 0}}, false, false, false},
      {"one off", {{"sendwithenter", 0}}, true, false, true},
      {"all on", {{"history", 1}, {"sendwithenter", 1}, {"sounds", 1}}, true, true, true},
      {"not a switch", {{"history", 2}, {"sounds", 0xFFFFFFFF}}, true, true, true},
  };
  for (const Case& c : cases) {
    TestKey t("preferences");
    t.Start();
    for (const auto& [name, value] : c.stored) t.SetNumber(name, value);
    const Settings s = t.Start();
    EXPECT_EQ(s.KeepHistory, c.history) << c.what;
    EXPECT_EQ(s.SendWithEnter, c.enter) << c.what;
    EXPECT_EQ(s.PlaySounds, c.sounds) << c.what;
  }
  TestKey t("preferences");
  t.Start();
  t.SetBinary("history", REG_BINARY, "\0", 1);  // too short for a DWORD
  EXPECT_TRUE(t.Start().KeepHistory);
}
