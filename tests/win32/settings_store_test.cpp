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

// Each preference with its value in a store that never held it.
const struct {
  const char* name;
  bool Settings::*on;
  bool byDefault;
} kPreferences[] = {
    {"Use MD5 login", &Settings::Md5Login, false},
    {"Keep conversation history", &Settings::KeepHistory, true},
    {"Send with Enter", &Settings::SendWithEnter, true},
    {"Play sounds", &Settings::PlaySounds, true},
    {"Show groups", &Settings::ShowGroups, true},
    {"Hide offline contacts", &Settings::HideOffline, false},
    {"Sign on when Tovi starts", &Settings::SignOnAtStart, false},
    {"Start Tovi with Windows", &Settings::StartWithWindows, false},
};

void ExpectDefaultPreferences(const Settings& s, const char* when) {
  for (const auto& p : kPreferences) EXPECT_EQ(s.*p.on, p.byDefault) << p.name << ", " << when;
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

TEST(SettingsStore, LoginRoundTripKeepsTheWholePassword) {
  struct Case {
    const char* uin;
    const char* password;
    bool rest;  // the characters after the eighth are kept in a value of their own
  };
  for (Case c : {Case{"123456789012345", "abcdefgh", false}, Case{"10001", "abcdefghi", true},
                 Case{"10001", "abcdefghijkl", true}, Case{"42", "abcdefghijklmnop", true},
                 Case{"", "", false}, Case{"7", "x", false}}) {
    TestKey t("roundtrip");
    t.Start();
    Settings written = Saved(c.uin, c.password, "icq.example", 5191);
    written.Socks4Enabled = 1;
    strcpy(written.Socks4Host, "192.168.0.1");
    written.Socks4Port = 1080;
    Save(t, written);
    Settings s = t.Start();
    EXPECT_STREQ(s.OwnUinText, c.uin);
    EXPECT_STREQ(s.PasswordText, c.password);
    EXPECT_STREQ(s.LoginHost, "icq.example");
    EXPECT_EQ(s.LoginPort, 5191u);
    EXPECT_EQ(s.Socks4Enabled, 1u);
    EXPECT_STREQ(s.Socks4Host, "192.168.0.1");
    EXPECT_EQ(s.Socks4Port, 1080u);
    EXPECT_EQ(t.Get("socks4ip"), (std::vector<uint8_t>{1, 0, 168, 192}));
    // The login keeps the form an older Tovi reads: the Uin and the first 8 characters.
    std::vector<uint8_t> login = t.Get("login");
    ASSERT_EQ(login.size(), 24u);
    char uin[kLoginTextSize], firstEight[kLoginTextSize];
    DecodeStoredLogin(login.data(), login.size(), uin, firstEight);
    EXPECT_EQ(std::string(firstEight), std::string(c.password).substr(0, 8)) << c.password;
    EXPECT_EQ(t.Get("loginrest").size(), c.rest ? 16u : 0u) << c.password;
  }
}

TEST(SettingsStore, AShorterPasswordRemovesTheRestAndAStaleRestIsNotTaken) {
  TestKey t("rest");
  t.Start();
  Save(t, Saved("10001", "abcdefghijklmnop", "h", 1));
  ASSERT_EQ(t.Get("loginrest").size(), 16u);
  Save(t, Saved("10001", "short", "h", 1));
  EXPECT_TRUE(t.Get("loginrest").empty());
  EXPECT_STREQ(t.Start().PasswordText, "short");

  // An older Tovi stores another password in `login` alone; the rest left from before is not
  // added to it, whatever its length.
  for (const char* older : {"zyxwvuts", "abc"}) {
    Save(t, Saved("10001", "abcdefghijklmnop", "h", 1));
    uint8_t stored[kLoginSize];
    EncodeStoredLogin("10001", older, stored);
    t.SetBinary("login", REG_BINARY, stored, sizeof stored);
    EXPECT_STREQ(t.Start().PasswordText, older);
  }
  // A rest of the wrong size, or damaged in its tie to the login, is not taken either.
  Save(t, Saved("10001", "abcdefghijklmnop", "h", 1));
  std::vector<uint8_t> rest = t.Get("loginrest");
  t.SetBinary("loginrest", REG_BINARY, rest.data(), 15);
  EXPECT_STREQ(t.Start().PasswordText, "abcdefgh");
  rest[0] ^= 1;
  t.SetBinary("loginrest", REG_BINARY, rest.data(), 16);
  EXPECT_STREQ(t.Start().PasswordText, "abcdefgh");
}

TEST(SettingsStore, AnOlderStoreIsReadAsItWas) {
  // What an older Tovi wrote: a 24-byte login, a short host, the proxy as an address number.
  TestKey t("older");
  t.Open();
  uint8_t stored[kLoginSize];
  EncodeStoredLogin("10001", "abcdefgh", stored);
  RegSetValueExA(t.key, "login", 0, REG_BINARY, stored, sizeof stored);
  RegSetValueExA(t.key, "hostname", 0, REG_SZ, reinterpret_cast<const BYTE*>("old.example"), 12);
  t.Close();
  t.SetNumber("port", 5191);
  t.SetNumber("socks4", 1);
  t.SetNumber("socks4ip", 0x0A000005);
  t.SetNumber("socks4port", 1080);
  Settings s = t.Start();
  EXPECT_STREQ(s.OwnUinText, "10001");
  EXPECT_STREQ(s.PasswordText, "abcdefgh");
  EXPECT_STREQ(s.LoginHost, "old.example");
  EXPECT_EQ(s.LoginPort, 5191u);
  EXPECT_EQ(s.Socks4Enabled, 1u);
  EXPECT_STREQ(s.Socks4Host, "10.0.0.5");
  EXPECT_EQ(s.Socks4Port, 1080u);
  ExpectDefaultPreferences(s, "never stored");
  // Starting read nothing back: the store is as the older Tovi left it.
  std::vector<std::string> names = t.ValueNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names,
            (std::vector<std::string>{"hostname", "login", "port", "socks4", "socks4ip", "socks4port"}));
}

TEST(SettingsStore, TheProxyByNameAndTheNumberAnOlderToviWroteSince) {
  const struct {
    const char* name;
    const char* saved;            // what this Tovi saved as the proxy
    long laterNumber;             // what an older Tovi wrote to socks4ip since; -1: nothing
    const char* read;             // what the next start reads
    std::vector<uint8_t> number;  // socks4ip as this Tovi saved it
  } cases[] = {
      {"a name", "proxy.example", -1, "proxy.example", {0, 0, 0, 0}},
      {"an address", "10.1.2.3", -1, "10.1.2.3", {3, 2, 1, 10}},
      {"empty", "", -1, "", {0, 0, 0, 0}},
      {"a name, then an address from an older Tovi", "proxy.example", 0x0A000005, "10.0.0.5", {0, 0, 0, 0}},
      {"an address, then another from an older Tovi", "10.1.2.3", 0x0A000005, "10.0.0.5", {3, 2, 1, 10}},
      {"a name, then a blank address from an older Tovi", "proxy.example", 0, "proxy.example", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    TestKey t("proxyname");
    t.Start();
    Settings written = Saved("1", "p", "h", 1);
    strcpy(written.Socks4Host, c.saved);
    Save(t, written);
    EXPECT_EQ(t.Get("socks4ip"), c.number) << c.name;
    if (c.laterNumber >= 0) t.SetNumber("socks4ip", DWORD(c.laterNumber));
    EXPECT_STREQ(t.Start().Socks4Host, c.read) << c.name;
  }
}

TEST(SettingsStore, HostNamesOfUpTo255Characters) {
  TestKey t("longhost");
  t.Start();
  const std::string longest(255, 'h'), proxy = std::string(250, 'p') + ".test";
  Settings written = Saved("1", "p", longest.c_str(), 1);
  strcpy(written.Socks4Host, proxy.c_str());
  Save(t, written);
  Settings s = t.Start();
  EXPECT_EQ(std::string(s.LoginHost), longest);
  EXPECT_EQ(std::string(s.Socks4Host), proxy);
  // A stored text that fills the whole 256 bytes without a terminator gives its first 255
  // characters; a longer one is not taken.
  const std::string full(256, 'f');
  t.SetBinary("hostname", REG_BINARY, full.data(), 256);
  EXPECT_EQ(std::string(t.Start().LoginHost), std::string(255, 'f'));
  const std::string over(257, 'o');
  t.SetBinary("hostname", REG_SZ, over.c_str(), 258);
  EXPECT_STREQ(t.Start().LoginHost, "");
}

TEST(SettingsStore, PreferencesHaveDefaultsAndRoundTrip) {
  TestKey t("preferences");
  ExpectDefaultPreferences(t.Start(), "on a first start");
  for (bool flip : {true, false}) {
    Settings written = Saved("1", "p", "h", 1);
    for (const auto& p : kPreferences) written.*p.on = flip ? !p.byDefault : p.byDefault;
    Save(t, written);
    Settings s = t.Start();
    for (const auto& p : kPreferences) EXPECT_EQ(s.*p.on, written.*p.on) << p.name << ", " << flip;
  }
  // The two that were read as text before keep that form: "1" on, "0" off.
  Settings on = Saved("1", "p", "h", 1);
  on.SignOnAtStart = on.StartWithWindows = true;
  Save(t, on);
  EXPECT_EQ(t.Get("autoconnect"), (std::vector<uint8_t>{'1', 0}));
  EXPECT_EQ(t.Get("startwithwindows"), (std::vector<uint8_t>{'1', 0}));
  EXPECT_EQ(t.Get("md5login"), (std::vector<uint8_t>{0, 0, 0, 0}));
  // A value neither 1 nor 0, or of another size, leaves the default.
  t.SetNumber("history", 2);
  t.SetBinary("sounds", REG_BINARY, "\x00", 1);
  t.SetBinary("autoconnect", REG_SZ, "yes", 4);
  t.SetNumber("md5login", 1);
  Settings odd = t.Start();
  EXPECT_TRUE(odd.KeepHistory);
  EXPECT_TRUE(odd.PlaySounds);
  EXPECT_FALSE(odd.SignOnAtStart);
  EXPECT_TRUE(odd.Md5Login);
}

TEST(SettingsStore, MissingLoginResetsHostAndPortAndLeavesTheProxyOff) {
  TestKey t("nologin");
  t.Start();
  Settings written = Saved("42", "pw", "other.host", 6000);
  written.Socks4Enabled = 1;
  written.Md5Login = true;
  Save(t, written);
  t.Delete("login");
  Settings s = t.Start();
  EXPECT_STREQ(s.LoginHost, "login.icq.com");
  EXPECT_EQ(s.LoginPort, 5190u);
  EXPECT_EQ(s.Socks4Enabled, 0u);
  EXPECT_FALSE(s.Md5Login) << "as on a first run";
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
  // is taken up to its end (the room for 255 characters is tried on its own above); a port of
  // the wrong size is not taken.
  Save(t, Saved("99", "pw", "h", 7));
  std::vector<uint8_t> login = t.Get("login");
  t.SetBinary("login", REG_BINARY, login.data(), 8);
  std::string host(32, 'h');
  t.SetBinary("hostname", REG_BINARY, host.data(), 32);
  t.SetBinary("port", REG_BINARY, "\x01\x02", 2);
  Settings s = t.Start();
  EXPECT_EQ(std::string(s.LoginHost), std::string(32, 'h'));
  EXPECT_EQ(s.LoginPort, 0u);
  EXPECT_STREQ(s.OwnUinText, "99");  // the Uin lies in the first block, which survived
  EXPECT_LT(strlen(s.PasswordText), sizeof s.PasswordText);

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

TEST(SettingsStore, TheChosenStatusIsKeptAsItsStatusWord) {
  TestKey t("status");  // a key of its own, and the program's own key kept as it was
  HKEY saved = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, t.path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &saved,
                            nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegOverridePredefKey(HKEY_CURRENT_USER, saved), ERROR_SUCCESS);
  EXPECT_EQ(ReadChosenStatus(), kStatusWordOnline) << "nothing stored";
  for (uint16_t word : {kStatusWordOnline, kStatusWordFreeForChat, kStatusWordAway, kStatusWordNotAvailable,
                        kStatusWordOccupied, kStatusWordDoNotDisturb, kStatusWordInvisible}) {
    WriteChosenStatus(word);
    EXPECT_EQ(ReadChosenStatus(), word);
  }
  HKEY store = OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr);
  DWORD type = 0, value = 0, size = sizeof value;
  RegQueryValueExA(store, "status", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  EXPECT_EQ(type, DWORD(REG_DWORD));
  EXPECT_EQ(value, 0x0100u);
  for (DWORD odd : {0x0002u, 0x10000u, 0xFFFFFFFFu}) {
    RegSetValueExA(store, "status", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&odd), sizeof odd);
    EXPECT_EQ(ReadChosenStatus(), kStatusWordOnline) << odd;
  }
  RegSetValueExA(store, "status", 0, REG_BINARY, reinterpret_cast<const BYTE*>("\x01\x00"), 2);
  EXPECT_EQ(ReadChosenStatus(), kStatusWordOnline) << "two bytes";
  RegCloseKey(store);
  RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
  RegCloseKey(saved);
  for (const char* sub : {"\\Software\\Tovi", "\\Software"})
    RegDeleteKeyA(HKEY_CURRENT_USER, (t.path + sub).c_str());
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
