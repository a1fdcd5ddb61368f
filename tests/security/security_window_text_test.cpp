// The real Tovi.exe, read from outside as any other program on the desktop could read it:
// signed on to a loopback server with a conversation and Options open, or refused at login,
// no window, control, list row or box of it holds the password or the login cookie; the
// password box gives its text to no other program, copies nothing and keeps its mask; what
// Options saves holds the whole password, and only enciphered; and the program writes nothing
// to its standard output or error.
#include <winsock2.h>
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "dialogs/options_ids.h"
#include "resources/resource_ids.h"
#include "tests/win32/net_session_support.h"
#include "ui/settings_store.h"
#include "util/cipher.h"

namespace {

constexpr char kUin[] = "12345";
constexpr char kPassword[] = "Zq7Pw1XkVb3Nm8Rt";  // 16 characters: all of them are stored
// Its two halves: the first 8 in the stored login, the rest in a value of its own.
const std::string kPasswordHalves[] = {std::string(kPassword, 8), std::string(kPassword + 8)};
constexpr char kFriendUin[] = "20002";
constexpr char kFriend[] = "Friend";
constexpr char kGreeting[] = "hello from Friend";

// Printable, so a leak into any text would show; nothing else in the program looks like it.
const std::string kCookie = [] {
  std::string c = "CK";
  for (int i = 0; i < 62; ++i) c += char('A' + (i * 11) % 26);
  return c;
}();

const WinsockUp g_winsock;

Bytes Be16(uint16_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes Counted(const Bytes& v) { return Cat({Be16(uint16_t(v.size())), v}); }
Bytes Snac(uint16_t family, uint16_t subtype, const Bytes& data = {}) {
  return Flap(2, Cat({Be16(family), Be16(subtype), {0, 0, 0, 0, 0, 0}, data}));
}

// The login server and the session server in one: a login answered with the cookie (or
// refused), then a sign-on with one contact and one message from it.
class LoopbackServer {
 public:
  explicit LoopbackServer(bool refuse) : refuse_(refuse), thread_([this] { Serve(); }) {}
  ~LoopbackServer() {
    stop_ = true;
    thread_.join();
  }
  uint16_t LoginPort() const { return login_.Port(); }
  Bytes SignOn() const { return signOn_; }

 private:
  void Serve() {
    SOCKET c = login_.Accept();
    if (c == INVALID_SOCKET) return;
    SendBytes(c, ServerHello());
    ReadFrameBytes(c);  // the login frame
    const std::string address = "127.0.0.1:" + std::to_string(session_.Port());
    if (refuse_)
      SendBytes(c,
                Flap(4, Cat({Tlv(1, Text(kUin)), Tlv(4, Text("http://refused.example/")), Tlv(8, {0, 5})})));
    else
      SendBytes(c, Flap(4, Cat({Tlv(1, Text(kUin)), Tlv(5, Text(address)), Tlv(6, Text(kCookie))})));
    ReadFrameBytes(c);  // the close frame
    closesocket(c);
    if (refuse_) return;

    SOCKET s = session_.Accept();
    if (s == INVALID_SOCKET) return;
    SendBytes(s, ServerHello());
    signOn_ = ReadFrameBytes(s);
    const Bytes group = Cat({Counted(Text("Friends")), Be16(1), Be16(0), Be16(1), Be16(0)});
    const Bytes buddy =
        Cat({Counted(Text(kFriendUin)), Be16(1), Be16(0x0101), Be16(0), Counted(Tlv(0x0131, Text(kFriend)))});
    const Bytes message = Cat({{1, 1}, Counted(Cat({{0, 0, 0, 0}, Text(kGreeting)}))});
    SendBytes(s, Snac(0x0001, 0x0003));
    SendBytes(s, Snac(0x0001, 0x0018));
    SendBytes(s, Snac(0x0013, 0x0006, Cat({{0}, Be16(2), group, buddy, {0, 0, 0, 0}})));
    const Bytes sender = Cat({{uint8_t(sizeof kFriendUin - 1)}, Text(kFriendUin)});
    SendBytes(s, Snac(0x0004, 0x0007,
                      Cat({{0, 0, 0, 1, 0, 0, 0, 2, 0, 1}, sender, {0, 0, 0, 0}, Tlv(2, message)})));
    // Whatever the program sends from now on is read and dropped until the test ends.
    while (!stop_) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(s, &readable);
      timeval tick = {0, 100000};
      char scratch[4096];
      if (select(0, &readable, nullptr, nullptr, &tick) == 1 && recv(s, scratch, sizeof scratch, 0) <= 0)
        break;
    }
    closesocket(s);
  }

  bool refuse_;
  Listener login_, session_;
  Bytes signOn_;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

void PresetSettings(uint16_t port) {
  RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath);
  HKEY key = OpenSettingsKey(KEY_ALL_ACCESS, nullptr);
  uint8_t stored[kLoginSize], rest[kLoginRestSize];
  EncodeStoredLogin(kUin, kPassword, stored);
  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);
  EncodeLoginRest(kPassword, stored, rest);
  RegSetValueExA(key, "loginrest", 0, REG_BINARY, rest, sizeof rest);
  static const char kHost[] = "127.0.0.1";
  RegSetValueExA(key, "hostname", 0, REG_SZ, reinterpret_cast<const BYTE*>(kHost), sizeof kHost);
  const DWORD number = port;
  RegSetValueExA(key, "port", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
  RegCloseKey(key);
}

// Tovi.exe with its standard output and error going to a pipe this test reads at the end.
class Tovi {
 public:
  Tovi() {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    CreatePipe(&output_, &childOutput_, &inherit, 1 << 16);
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = startup.hStdError = childOutput_;
    char command[] = TOVI_EXE;
    started_ =
        CreateProcessA(nullptr, command, nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process_);
    CloseHandle(childOutput_);
    for (int i = 0; started_ && i < 400 && !window; ++i) {
      Sleep(50);
      HWND found = FindWindowW(kMainWindowClass, L"Tovi");
      if (found && IsWindowVisible(found) && Process(found) == process_.dwProcessId) window = found;
    }
  }
  ~Tovi() {
    if (started_) {
      if (WaitForSingleObject(process_.hProcess, 0) != WAIT_OBJECT_0) TerminateProcess(process_.hProcess, 1);
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
    CloseHandle(output_);
  }
  static DWORD Process(HWND w) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    return process;
  }
  DWORD Id() const { return process_.dwProcessId; }
  HANDLE Handle() const { return process_.hProcess; }
  // Exit from the menu; then everything the program wrote on its standard output or error.
  std::string ExitAndReadOutput() {
    PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
    EXPECT_EQ(WaitForSingleObject(process_.hProcess, 20000), WAIT_OBJECT_0);
    std::string out;
    char chunk[512];
    DWORD got = 0;
    while (ReadFile(output_, chunk, sizeof chunk, &got, nullptr) && got) out.append(chunk, got);
    return out;
  }
  HWND window = nullptr;

 private:
  PROCESS_INFORMATION process_ = {};
  HANDLE output_ = nullptr, childOutput_ = nullptr;
  bool started_ = false;
};

// One window's texts as another process reads them: the caption the system keeps, and what
// the window answers to WM_GETTEXT.
struct Seen {
  std::string where, text;
};

std::string WindowText(HWND w) {
  char text[4096] = {};
  DWORD_PTR copied = 0;
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 5000,
                      &copied);
  return text;
}

// Every cell of a list view, through a buffer placed in the owning process.
void ListTexts(HANDLE process, HWND list, std::vector<Seen>& seen) {
  struct Remote {
    LVITEMA item;
    char text[512];
  };
  auto* remote =
      static_cast<Remote*>(VirtualAllocEx(process, nullptr, sizeof(Remote), MEM_COMMIT, PAGE_READWRITE));
  ASSERT_NE(remote, nullptr);
  const int rows = int(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  const int columns =
      std::max(1, int(SendMessageA(HWND(SendMessageA(list, LVM_GETHEADER, 0, 0)), HDM_GETITEMCOUNT, 0, 0)));
  for (int row = 0; row < rows; ++row)
    for (int column = 0; column < columns; ++column) {
      Remote local = {};
      local.item.iSubItem = column;
      local.item.pszText = remote->text;
      local.item.cchTextMax = sizeof local.text;
      WriteProcessMemory(process, remote, &local, sizeof local, nullptr);
      SendMessageA(list, LVM_GETITEMTEXTA, WPARAM(row), reinterpret_cast<LPARAM>(&remote->item));
      ReadProcessMemory(process, remote, &local, sizeof local, nullptr);
      local.text[sizeof local.text - 1] = 0;
      seen.push_back({"list row", local.text});
    }
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
}

struct Collect {
  HANDLE process;
  std::vector<Seen>* seen;
};

BOOL CALLBACK ReadOne(HWND w, LPARAM parameter) {
  auto* collect = reinterpret_cast<Collect*>(parameter);
  char caption[4096] = {}, className[64] = {};
  GetWindowTextA(w, caption, sizeof caption);
  GetClassNameA(w, className, sizeof className);
  collect->seen->push_back({std::string(className) + " caption", caption});
  collect->seen->push_back({std::string(className) + " text", WindowText(w)});
  if (std::string(className) == WC_LISTVIEWA) ListTexts(collect->process, w, *collect->seen);
  return TRUE;
}

BOOL CALLBACK ReadTopLevel(HWND w, LPARAM parameter) {
  auto* collect = reinterpret_cast<Collect*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(w, &process);
  if (process != GetProcessId(collect->process)) return TRUE;
  ReadOne(w, parameter);
  EnumChildWindows(w, ReadOne, parameter);
  return TRUE;
}

std::vector<Seen> EveryText(const Tovi& tovi) {
  std::vector<Seen> seen;
  Collect collect = {tovi.Handle(), &seen};
  EnumWindows(ReadTopLevel, reinterpret_cast<LPARAM>(&collect));
  return seen;
}

bool AnyHolds(const std::vector<Seen>& seen, const std::string& part) {
  for (const Seen& s : seen)
    if (s.text.find(part) != std::string::npos) return true;
  return false;
}

void ExpectNoSecret(const std::vector<Seen>& seen) {
  for (const Seen& s : seen) {
    for (const std::string& half : kPasswordHalves)
      EXPECT_EQ(s.text.find(half), std::string::npos) << s.where << ": " << s.text;
    for (const std::string& part : {kCookie.substr(0, 16), kCookie.substr(kCookie.size() - 16)})
      EXPECT_EQ(s.text.find(part), std::string::npos) << s.where << ": " << s.text;
  }
}

// The top-level window of the program with this caption, once it shows (about 20 s at most).
HWND WaitForWindow(const Tovi& tovi, const char* caption) {
  for (int i = 0; i < 400; ++i) {
    for (HWND w = FindWindowA(nullptr, caption); w; w = FindWindowExA(nullptr, w, nullptr, caption))
      if (Tovi::Process(w) == tovi.Id() && IsWindowVisible(w)) return w;
    Sleep(50);
  }
  return nullptr;
}

bool WaitForStatus(const Tovi& tovi, const char* status) {
  HWND strip = FindWindowExA(tovi.window, nullptr, "Static", nullptr);
  for (int i = 0; i < 400; ++i) {
    if (WindowText(strip) == status) return true;
    Sleep(50);
  }
  return false;
}

std::string Clipboard() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_TEXT)) {
    if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
    GlobalUnlock(data);
  }
  CloseClipboard();
  return text;
}

void EmptyTheClipboard() {
  if (OpenClipboard(nullptr)) {
    EmptyClipboard();
    CloseClipboard();
  }
}

class SecurityWindowText : public testing::Test {
 protected:
  void TearDown() override { RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath); }
};

TEST_F(SecurityWindowText, SignedOnWithAConversationAndOptionsOpenNoWindowHoldsThePasswordOrTheCookie) {
  LoopbackServer server(false);
  PresetSettings(server.LoginPort());
  Tovi tovi;
  ASSERT_NE(tovi.window, nullptr);
  PostMessageA(tovi.window, WM_COMMAND, IDM_ONLINE, 0);
  ASSERT_TRUE(WaitForStatus(tovi, "ONLINE"));
  ASSERT_NE(WaitForWindow(tovi, kFriend), nullptr) << "the conversation window";
  // The cookie did travel: the sign-on frame carried it.
  const Bytes signOn = server.SignOn();
  EXPECT_NE(std::string(signOn.begin(), signOn.end()).find(kCookie), std::string::npos);

  PostMessageA(tovi.window, WM_COMMAND, IDM_OPTIONS, 0);
  HWND options = WaitForWindow(tovi, "Tovi - Options");
  ASSERT_NE(options, nullptr);

  const std::vector<Seen> seen = EveryText(tovi);
  // The reads reach into the program: its status, its list row, the conversation and the
  // Options boxes are all read back.
  for (const char* shown : {"ONLINE", kFriend, kGreeting, kUin, "127.0.0.1"})
    EXPECT_TRUE(AnyHolds(seen, shown)) << shown;
  ExpectNoSecret(seen);

  HWND box = GetDlgItem(options, IDC_OPTIONS_PASSWORD);
  EXPECT_TRUE(GetWindowLongA(box, GWL_STYLE) & ES_PASSWORD);
  char text[64] = "unchanged";
  EXPECT_EQ(SendMessageA(box, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text)), 0);
  EXPECT_STREQ(text, "");
  EXPECT_EQ(SendMessageA(box, WM_GETTEXTLENGTH, 0, 0), 0);
  char line[64] = {};
  *reinterpret_cast<WORD*>(line) = sizeof line - 1;
  EXPECT_EQ(SendMessageA(box, EM_GETLINE, 0, reinterpret_cast<LPARAM>(line)), 0);
  EXPECT_EQ(std::string(line).find(kPassword), std::string::npos);
  EmptyTheClipboard();
  SendMessageA(box, EM_SETSEL, 0, -1);
  SendMessageA(box, WM_COPY, 0, 0);
  EXPECT_EQ(Clipboard().find(kPassword), std::string::npos);
  SendMessageA(box, EM_SETPASSWORDCHAR, 0, 0);
  EXPECT_NE(SendMessageA(box, EM_GETPASSWORDCHAR, 0, 0), 0) << "the mask was turned off from outside";

  // Saved by the program itself: the store holds the whole password, and only in its
  // enciphered form: no value holds either half of it as text, and the login and its rest
  // decipher to all of it.
  RegDeleteKeyA(HKEY_CURRENT_USER, kSettingsKeyPath);
  PostMessageA(options, WM_COMMAND, IDC_OPTIONS_SAVE, 0);
  for (int i = 0; i < 200 && IsWindow(options); ++i) Sleep(50);
  EXPECT_FALSE(IsWindow(options));
  HKEY key = OpenSettingsKey(KEY_READ, nullptr);
  ASSERT_NE(key, nullptr);
  char name[64];
  uint8_t value[512], login[kLoginSize] = {}, rest[kLoginRestSize] = {};
  bool haveLogin = false, haveRest = false;
  for (DWORD i = 0;; ++i) {
    DWORD nameSize = sizeof name, valueSize = sizeof value;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, nullptr, value, &valueSize) != ERROR_SUCCESS) break;
    for (const std::string& half : kPasswordHalves)
      EXPECT_EQ(std::string(reinterpret_cast<char*>(value), valueSize).find(half), std::string::npos) << name;
    if (std::string(name) == "login" && valueSize == kLoginSize) {
      memcpy(login, value, kLoginSize);
      haveLogin = true;
    }
    if (std::string(name) == "loginrest" && valueSize == kLoginRestSize) {
      memcpy(rest, value, kLoginRestSize);
      haveRest = true;
    }
  }
  RegCloseKey(key);
  ASSERT_TRUE(haveLogin);
  ASSERT_TRUE(haveRest);
  char uin[kLoginTextSize], password[kPasswordTextSize];
  DecodeStoredLogin(login, sizeof login, uin, password);
  EXPECT_STREQ(uin, kUin);
  EXPECT_TRUE(DecodeLoginRest(rest, sizeof rest, login, password));
  EXPECT_STREQ(password, kPassword);

  EXPECT_EQ(tovi.ExitAndReadOutput(), "");
}

TEST_F(SecurityWindowText, ARefusedLoginShowsItsBoxWithoutThePassword) {
  LoopbackServer server(true);
  PresetSettings(server.LoginPort());
  Tovi tovi;
  ASSERT_NE(tovi.window, nullptr);
  PostMessageA(tovi.window, WM_COMMAND, IDM_ONLINE, 0);
  HWND box = WaitForWindow(tovi, "Tovi - Error");
  ASSERT_NE(box, nullptr);
  const std::vector<Seen> seen = EveryText(tovi);
  EXPECT_TRUE(AnyHolds(seen, "Login error encountered."));
  ExpectNoSecret(seen);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  EXPECT_TRUE(WaitForStatus(tovi, "OFFLINE"));
  EXPECT_EQ(tovi.ExitAndReadOutput(), "");
}

}  // namespace
