// Stored settings of every wrong type and size: start-up takes what it can read, keeps what it
// cannot, writes nothing outside the settings it fills, and the real program starts and ends
// cleanly on a store where every value is odd.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "ui/settings_store.h"
#include "util/cipher.h"

namespace {

constexpr char kTestKey[] = "Software\\ToviTests\\odd_values";
constexpr uint8_t kGuardByte = 0xA5;
constexpr size_t kGuardSize = 64;

// Every value the program reads, by how it reads it.
enum class Kind { kLogin, kLoginRest, kText, kNumber, kProxyNumber, kSwitch, kSwitchText, kPosition };
struct Named {
  const char* name;
  Kind kind;
  uint32_t Settings::*number = nullptr;             // kNumber: the field it fills
  char (Settings::*text)[kHostTextSize] = nullptr;  // kText: the field it fills
  bool Settings::*on = nullptr;                     // kSwitch, kSwitchText: the field it fills
  bool byDefault = false;                           // kSwitch, kSwitchText: what a store without it gives
};
const Named kValues[] = {
    {"login", Kind::kLogin},
    {"loginrest", Kind::kLoginRest},
    {"hostname", Kind::kText, nullptr, &Settings::LoginHost},
    {"port", Kind::kNumber, &Settings::LoginPort},
    {"socks4", Kind::kNumber, &Settings::Socks4Enabled},
    {"socks4ip", Kind::kProxyNumber},
    {"socks4host", Kind::kText, nullptr, &Settings::Socks4Host},
    {"socks4port", Kind::kNumber, &Settings::Socks4Port},
    {"position", Kind::kPosition},
    {"md5login", Kind::kSwitch, nullptr, nullptr, &Settings::Md5Login, kDefaultMd5Login},
    {"history", Kind::kSwitch, nullptr, nullptr, &Settings::KeepHistory, kDefaultKeepHistory},
    {"sendwithenter", Kind::kSwitch, nullptr, nullptr, &Settings::SendWithEnter, kDefaultSendWithEnter},
    {"sounds", Kind::kSwitch, nullptr, nullptr, &Settings::PlaySounds, kDefaultPlaySounds},
    {"showgroups", Kind::kSwitch, nullptr, nullptr, &Settings::ShowGroups, kDefaultShowGroups},
    {"hideoffline", Kind::kSwitch, nullptr, nullptr, &Settings::HideOffline, kDefaultHideOffline},
    {"autoconnect", Kind::kSwitchText, nullptr, nullptr, &Settings::SignOnAtStart, kDefaultSignOnAtStart},
    {"startwithwindows", Kind::kSwitchText, nullptr, nullptr, &Settings::StartWithWindows,
     kDefaultStartWithWindows},
};

// REG_SZ stored through the wide interface, with characters the ANSI code page lacks.
constexpr DWORD kWideText = 0x10000 | REG_SZ;
const DWORD kTypes[] = {REG_NONE,  REG_SZ,       REG_EXPAND_SZ,        REG_BINARY, REG_DWORD,
                        REG_QWORD, REG_MULTI_SZ, REG_DWORD_BIG_ENDIAN, kWideText};
// Around each size the program's fields and buffers have (4, 16, 24, 256), empty, and far past.
const DWORD kSizes[] = {0,  1,  2,  3,  4,  5,  8,   15,  16,  17,  23,
                        24, 25, 31, 32, 33, 64, 255, 256, 257, 300, 70000};

// The Settings under test with guard bytes on both sides, and the window position likewise.
struct GuardedSettings {
  uint8_t before[kGuardSize];
  Settings settings;
  uint8_t after[kGuardSize];
};
struct GuardedPosition {
  uint8_t before[kGuardSize];
  int32_t position[4];
  uint8_t after[kGuardSize];
};

template <typename T>
bool GuardsIntact(const T& guarded) {
  for (size_t i = 0; i < kGuardSize; ++i)
    if (guarded.before[i] != kGuardByte || guarded.after[i] != kGuardByte) return false;
  return true;
}

// Settings with every field given; `fill` is what the text fields hold past their terminators.
Settings Make(const char* uin, const char* password, const char* host, uint32_t port, uint32_t socks4,
              const char* proxy, uint32_t socks4Port, uint8_t fill, bool on) {
  Settings s;
  std::memset(&s, fill, sizeof s);
  strcpy(s.OwnUinText, uin);
  strcpy(s.PasswordText, password);
  strcpy(s.LoginHost, host);
  s.LoginPort = port;
  s.Socks4Enabled = socks4;
  strcpy(s.Socks4Host, proxy);
  s.Socks4Port = socks4Port;
  for (const Named& n : kValues)
    if (n.on) s.*n.on = on;
  return s;
}

// What the settings held before start-up: every field recognizable, every text terminated.
Settings Before() {
  return Make("old", "old", "old.host", 0x0BAD0001, 0x0BAD0002, "old.proxy", 0x0BAD0004, 0x5A, false);
}

// What an earlier run stored through Options: a password with a rest, a proxy by name (so
// socks4ip holds 0), every preference the other way from its default.
Settings Saved() {
  Settings s = Make("123456789", "secret123456", "saved.example", 5191, 1, "proxy.example", 1080, 0, false);
  for (const Named& n : kValues)
    if (n.on) s.*n.on = !n.byDefault;
  return s;
}
const int32_t kSavedPosition[4] = {10, 20, 130, 310};

// `size` bytes with no zero among them, so a text read from them ends only where the reader
// ends it, and one more after them: the registry takes a text whose counted bytes lack a
// terminator but are followed by one as if the terminator had been counted.
std::vector<uint8_t> Pattern(DWORD size) {
  std::vector<uint8_t> data(size + 1);
  for (DWORD i = 0; i <= size; ++i) data[i] = uint8_t('A' + i % 26);
  return data;
}

// A value as the registry hands it to a reader with room for all of it, its type first.
std::vector<uint8_t> StoredValue(HKEY key, const char* name) {
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) return {};
  std::vector<uint8_t> data(size + 2);
  RegQueryValueExA(key, name, nullptr, &type, data.data(), &size);
  data.resize(size);
  data.insert(data.begin(), uint8_t(type));
  return data;
}

struct Store {
  HKEY key = nullptr;
  Store() {
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
    RegCreateKeyExA(HKEY_CURRENT_USER, kTestKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
    SaveOptions(key, Saved());
    WriteWindowPosition(key, kSavedPosition);
  }
  ~Store() {
    RegCloseKey(key);
    RegDeleteKeyA(HKEY_CURRENT_USER, kTestKey);
  }
  void Put(const char* name, DWORD type, DWORD size) {
    const std::vector<uint8_t> data = Pattern(size);
    if (type == kWideText) {
      std::vector<wchar_t> wide(size / 2 + 1);
      for (DWORD i = 0; i <= size / 2; ++i) wide[i] = i % 2 ? wchar_t(0x4E2D) : wchar_t(data[i]);
      RegSetValueExW(key, std::wstring(name, name + strlen(name)).c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(wide.data()), size & ~1u);
    } else {
      RegSetValueExA(key, name, 0, type, data.data(), size);
    }
  }
  // The value's bytes as a reader with room for all of it gets them.
  std::vector<uint8_t> Get(const char* name) {
    std::vector<uint8_t> value = StoredValue(key, name);
    if (!value.empty()) value.erase(value.begin());
    return value;
  }
};

std::string TypeName(DWORD type) {
  return type == kWideText ? "REG_SZ (wide)" : "type " + std::to_string(type);
}

uint32_t Little32(const std::vector<uint8_t>& b) {
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

// The first `limit` characters of a text read as `read`, up to its first zero byte.
std::string TextOf(const std::vector<uint8_t>& read, size_t limit) {
  const size_t n = strnlen(reinterpret_cast<const char*>(read.data()), std::min(read.size(), limit));
  return std::string(reinterpret_cast<const char*>(read.data()), n);
}

// The settings start-up should produce when `odd` (as the registry reads it back) replaces the
// saved value of that name: a value of the wrong size is not taken and leaves its setting as
// it was (a preference: its default); a login that does not fit sends start-up down the
// first-run path. `login` and `rest` are what the saved store held.
Settings Expected(const Named& odd, const std::vector<uint8_t>& read, const std::vector<uint8_t>& login,
                  const std::vector<uint8_t>& rest) {
  Settings want = Before();
  SetDefaultPreferences(want);
  const Settings saved = Saved();
  if (odd.kind == Kind::kLogin && read.size() > kLoginSize) {
    want.OwnUinText[0] = 0;
    want.PasswordText[0] = 0;
    strcpy(want.LoginHost, kDefaultLoginHost);
    want.LoginPort = kDefaultLoginPort;
    return want;
  }
  // The login and its rest, each read as it is stored now.
  uint8_t stored[kLoginSize] = {};
  const std::vector<uint8_t>& storedLogin = odd.kind == Kind::kLogin ? read : login;
  std::copy(storedLogin.begin(), storedLogin.end(), stored);
  DecodeStoredLogin(stored, sizeof stored, want.OwnUinText, want.PasswordText);
  const std::vector<uint8_t>& storedRest = odd.kind == Kind::kLoginRest ? read : rest;
  DecodeLoginRest(storedRest.data(), storedRest.size(), stored, want.PasswordText);

  for (const Named& n : kValues) {
    const bool isOdd = &n == &odd;
    if (n.text) {
      strcpy(want.*n.text, saved.*n.text);
      if (isOdd)
        strcpy(want.*n.text,
               read.size() <= kHostTextSize ? TextOf(read, kHostTextSize - 1).c_str() : Before().*n.text);
    } else if (n.number) {
      want.*n.number = saved.*n.number;
      if (isOdd) want.*n.number = read.size() == 4 ? Little32(read) : Before().*n.number;
    } else if (n.kind == Kind::kSwitch) {
      want.*n.on = saved.*n.on;
      if (isOdd) want.*n.on = read.size() == 4 && Little32(read) <= 1 ? Little32(read) == 1 : n.byDefault;
    } else if (n.kind == Kind::kSwitchText) {
      want.*n.on = saved.*n.on;
      const std::string text = read.size() <= 16 ? TextOf(read, 15) : "";
      if (isOdd) want.*n.on = text == "1" ? true : text == "0" ? false : n.byDefault;
    }
  }
  // The proxy's number saved as 0 (a name was saved): any other number stored since wins.
  if (odd.kind == Kind::kProxyNumber && read.size() == 4 && Little32(read) != 0) {
    const uint32_t a = Little32(read);
    snprintf(want.Socks4Host, sizeof want.Socks4Host, "%u.%u.%u.%u", a >> 24, a >> 16 & 255, a >> 8 & 255,
             a & 255);
  }
  return want;
}

void ExpectSame(const Settings& got, const Settings& want, const std::string& what) {
  EXPECT_STREQ(got.OwnUinText, want.OwnUinText) << what;
  EXPECT_STREQ(got.PasswordText, want.PasswordText) << what;
  EXPECT_STREQ(got.LoginHost, want.LoginHost) << what;
  EXPECT_EQ(got.LoginPort, want.LoginPort) << what;
  EXPECT_EQ(got.Socks4Enabled, want.Socks4Enabled) << what;
  EXPECT_STREQ(got.Socks4Host, want.Socks4Host) << what;
  EXPECT_EQ(got.Socks4Port, want.Socks4Port) << what;
  for (const Named& n : kValues) {
    if (!n.on) continue;
    EXPECT_EQ(got.*n.on, want.*n.on) << what << ": " << n.name;
  }
}

}  // namespace

TEST(OddStoredValues, EachValueOfEveryTypeAndSizeIsReadWithinItsField) {
  for (const Named& odd : kValues) {
    for (DWORD type : kTypes) {
      for (DWORD size : kSizes) {
        const std::string what =
            std::string(odd.name) + ", " + TypeName(type) + ", " + std::to_string(size) + " bytes";
        Store store;
        const std::vector<uint8_t> login = store.Get("login"), rest = store.Get("loginrest");
        store.Put(odd.name, type, size);
        const std::vector<uint8_t> read = store.Get(odd.name);

        GuardedSettings g;
        std::memset(&g, kGuardByte, sizeof g);
        g.settings = Before();
        LoadSettings(store.key, REG_OPENED_EXISTING_KEY, g.settings);
        ASSERT_TRUE(GuardsIntact(g)) << what << ": written outside the settings";
        ASSERT_LT(strnlen(g.settings.OwnUinText, sizeof g.settings.OwnUinText), sizeof g.settings.OwnUinText)
            << what;
        ASSERT_LT(strnlen(g.settings.PasswordText, sizeof g.settings.PasswordText),
                  sizeof g.settings.PasswordText)
            << what;
        ASSERT_LT(strnlen(g.settings.LoginHost, sizeof g.settings.LoginHost), sizeof g.settings.LoginHost)
            << what;
        ASSERT_LT(strnlen(g.settings.Socks4Host, sizeof g.settings.Socks4Host), sizeof g.settings.Socks4Host)
            << what;
        ExpectSame(g.settings, Expected(odd, read, login, rest), what);
        if (odd.kind == Kind::kLogin && read.size() > kLoginSize) {
          EXPECT_EQ(store.Get("login").size(), kLoginSize)
              << what << ": the first-run login is not written back";
        }

        GuardedPosition p;
        std::memset(&p, kGuardByte, sizeof p);
        const bool placed = ReadWindowPosition(store.key, p.position);
        ASSERT_TRUE(GuardsIntact(p)) << what << ": written outside the position";
        if (odd.kind != Kind::kPosition) {
          EXPECT_TRUE(placed) << what;
          EXPECT_EQ(std::memcmp(p.position, kSavedPosition, sizeof kSavedPosition), 0) << what;
        } else if (read.size() == 16) {
          EXPECT_TRUE(placed) << what;
          EXPECT_EQ(std::memcmp(p.position, read.data(), 16), 0) << what;
        } else {
          EXPECT_FALSE(placed) << what;
          for (int32_t v : p.position) EXPECT_EQ(uint32_t(v), 0xA5A5A5A5u) << what << ": position touched";
        }
        if (HasFatalFailure() || HasNonfatalFailure()) return;  // one case's report is enough
      }
    }
  }
}

// The real program on its own store with every value odd at once: it starts, shows its window
// where the odd position leaves it (the default place) and ends with exit code 0.
TEST(OddStoredValues, TheProgramStartsAndEndsOnAStoreOfOddValues) {
  constexpr char kProgramKey[] = "Software\\Tovi";
  struct Odd {
    const char* name;
    DWORD type;
    DWORD size;
  };
  const Odd odd[] = {
      {"login", REG_SZ, 23},      {"hostname", REG_BINARY, 32},       {"port", REG_SZ, 3},
      {"socks4", REG_QWORD, 8},   {"socks4ip", REG_DWORD, 3},         {"socks4port", REG_MULTI_SZ, 5},
      {"position", REG_DWORD, 4}, {"autoconnect", REG_BINARY, 70000}, {"startwithwindows", REG_SZ, 17},
      {"loginrest", REG_SZ, 16},  {"socks4host", REG_DWORD, 4},       {"md5login", REG_SZ, 2},
      {"history", REG_QWORD, 8},  {"showgroups", REG_BINARY, 1}};
  RegDeleteKeyA(HKEY_CURRENT_USER, kProgramKey);
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProgramKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  std::vector<std::vector<uint8_t>> stored;
  for (const Odd& o : odd) {
    const std::vector<uint8_t> data = Pattern(o.size);
    RegSetValueExA(key, o.name, 0, o.type, data.data(), o.size);
    stored.push_back(StoredValue(key, o.name));
  }

  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  char command[] = TOVI_EXE;
  ASSERT_TRUE(
      CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  HWND window = nullptr;
  for (int i = 0; i < 200 && !(window && IsWindowVisible(window)); ++i) {
    if (WaitForSingleObject(process.hProcess, 50) == WAIT_OBJECT_0) break;  // ended early: checked below
    window = FindWindowA("ToviWinClass", "Tovi");
  }
  DWORD code = 1234;
  if (window && IsWindowVisible(window)) {
    RECT r;
    GetWindowRect(window, &r);
    EXPECT_EQ(r.right - r.left, 125);
    EXPECT_EQ(r.bottom - r.top, 300);
    PostMessageA(window, WM_COMMAND, 40003, 0);  // Exit
    if (WaitForSingleObject(process.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 99);
  } else {
    ADD_FAILURE() << "no main window";
    TerminateProcess(process.hProcess, 99);
    WaitForSingleObject(process.hProcess, 10000);
  }
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 0u);

  // A login that could be read means the stored settings are used as they are: none rewritten.
  for (const Odd& o : odd) EXPECT_EQ(StoredValue(key, o.name), stored[&o - odd]) << o.name;
  RegCloseKey(key);
  RegDeleteKeyA(HKEY_CURRENT_USER, kProgramKey);
}
