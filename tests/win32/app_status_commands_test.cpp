// The status and connection commands through the real main window: the status frames on a
// live loopback session, the offline box, Online and Offline, the window returning to Offline
// when the server ends the session, the boxes that say why an attempt failed, and the
// reconnection after a drop. HKEY_CURRENT_USER is redirected to a test key.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "app/commands.h"
#include "app/main_window.h"
#include "app/status_table.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "tests/win32/redirected_registry.h"
#include "tests/win32/net_session_support.h"
#include "tests/win32/wide_text.h"
#include "ui/contact_list.h"
#include "ui/tray_icon.h"
#include "ui/window_state.h"

namespace {

constexpr char kWindowClass[] = "ToviCommandsTestWindow";
WinsockUp g_winsock;

// First, so the windows below never see the program's settings.
const testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new RedirectedRegistry("status_commands"));

class Environment : public testing::Environment {
 public:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    g_windows.instance = GetModuleHandleA(nullptr);
    WNDCLASSA c = {};
    c.lpfnWndProc = MainWindowProc;
    c.hInstance = g_windows.instance;
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
    c.lpszClassName = kWindowClass;  // not the program's: other test programs look for that one
    RegisterClassA(&c);
    g_windows.mainWindow =
        CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "Tovi commands", WS_OVERLAPPEDWINDOW, 10, 10, 125,
                        300, nullptr, nullptr, g_windows.instance, nullptr);
    ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
  }
  void TearDown() override { DestroyWindow(g_windows.mainWindow); }
};
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

void Command(int id) { SendMessageW(g_windows.mainWindow, WM_COMMAND, WPARAM(id), 0); }

std::string StatusLine() {
  PumpPending();  // the posted WM_SIZE rewrites it
  char text[32] = {};
  GetWindowTextA(g_windows.statusLine, text, sizeof text);
  return text;
}

int Rows() { return int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)); }
void AddRow(uint32_t uin) {
  const uint8_t ids[4] = {0, 1, 0, uint8_t(uin)};
  AddContactRow(L"someone", uin, ids);
}
bool AddUserGrayed() {
  return GetMenuState(GetMenu(g_windows.mainWindow), IDM_ADD_USER, MF_BYCOMMAND) & MF_GRAYED;
}

// A session server that signs the client on and then keeps the connection until told.
struct LiveSession {
  Listener login, session;
  SOCKET socket = INVALID_SOCKET;
  std::atomic<bool> up{false};
  std::thread server;
  LiveSession() {
    UseSettings(login.Port());
    server = std::thread([this] {
      Seen seen;
      ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
      socket = session.Accept();
      GreetSession(socket, seen);
      up = true;
    });
  }
  bool WaitUp() {
    bool ok = PumpUntil([this] { return up.load() && SessionSocket() != 0; });
    server.join();
    return ok;
  }
  ~LiveSession() {
    if (server.joinable()) server.join();
    if (socket != INVALID_SOCKET) closesocket(socket);
    StopSession();
    PumpUntil([] { return SessionThreadsAlive() == 0; });
  }
};

struct Offline {
  Offline() {
    Command(IDM_OFFLINE);
    PumpPending();
  }
};

}  // namespace

TEST(StatusCommands, AwayWhileOfflineShowsTheBoxAndChangesNothing) {
  Offline offline;
  for (int id : {IDM_AWAY, IDM_NA, IDM_INVISIBLE}) {
    BoxWatcher boxes("Tovi - Error");
    Command(id);
    PumpUntil([&] { return !boxes.Texts().empty(); });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please login before changing status."}) << id;
    EXPECT_EQ(boxes.Owners(), std::vector<HWND>{g_windows.mainWindow}) << id;
    EXPECT_EQ(CurrentStatus(), Status::kOffline);
    EXPECT_EQ(StatusLine(), "OFFLINE");
  }
}

// The program is built without a home page unless one is configured: the command says so
// rather than opening an address that leads nowhere.
TEST(StatusCommands, WebsiteWithoutAHomePageSaysThereIsNone) {
  if (TOVI_HOME_PAGE[0] != '\0') GTEST_SKIP() << "built with the home page " TOVI_HOME_PAGE;
  BoxWatcher boxes("Tovi");
  Command(IDM_WEBSITE);
  PumpUntil([&] { return !boxes.Texts().empty(); });
  EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Tovi has no web site yet."});
  EXPECT_EQ(boxes.Owners(), std::vector<HWND>{g_windows.mainWindow});
}

TEST(StatusCommands, OnlineEmptiesTheListThenStartsOneSession) {
  Offline offline;
  AddRow(7);
  AddRow(8);
  LiveSession live;
  Command(IDM_ONLINE);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(SessionCurrent());
  AddRow(9);            // as a sign-on in progress would
  Command(IDM_ONLINE);  // still signing on: neither a second session nor an emptied list
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(live.WaitUp());
  EXPECT_EQ(SessionThreadsAlive(), 1);
}

TEST(StatusCommands, EachStatusSendsItsFrameAndShowsItself) {
  Offline offline;
  LiveSession live;
  Command(IDM_ONLINE);
  ASSERT_TRUE(live.WaitUp());
  SetStatus(Status::kOnline);  // as the sign-on's end does
  const struct {
    int command;
    uint8_t code[2];
    Status status;
    const char* line;
  } cases[] = {
      {IDM_AWAY, {0x00, 0x01}, Status::kAway, "AWAY"},
      {IDM_NA, {0x00, 0x05}, Status::kNotAvailable, "NA"},
      {IDM_INVISIBLE, {0x01, 0x00}, Status::kInvisible, "INVISIBLE"},
      {IDM_FREE_FOR_CHAT, {0x00, 0x20}, Status::kFreeForChat, "FREE FOR CHAT"},
      {IDM_OCCUPIED, {0x00, 0x11}, Status::kOccupied, "OCCUPIED"},
      {IDM_DND, {0x00, 0x13}, Status::kDoNotDisturb, "DND"},
      {IDM_ONLINE, {0x00, 0x00}, Status::kOnline, "ONLINE"},
  };
  uint16_t previous = 0;
  for (const auto& c : cases) {
    Command(c.command);
    Bytes frame = ReadFrameBytes(live.socket);
    ASSERT_EQ(frame.size(), 24u) << c.line;
    Bytes fixed = {0x2A, 0x02, 0x00, 0x12, 0x00, 0x01, 0x00, 0x1E, 0x00, 0x00,      0x00,
                   0x00, 0x00, 0x1E, 0x00, 0x06, 0x00, 0x04, 0x00, 0x02, c.code[0], c.code[1]};
    Bytes got(frame.begin(), frame.begin() + 2);
    got.insert(got.end(), frame.begin() + 4, frame.end());
    EXPECT_EQ(got, fixed) << c.line;
    uint16_t sequence = uint16_t(frame[2] << 8 | frame[3]);
    if (previous) {
      EXPECT_EQ(sequence, uint16_t(previous + 1)) << c.line;
    }
    previous = sequence;
    EXPECT_EQ(CurrentStatus(), c.status) << c.line;
    EXPECT_EQ(StatusLine(), c.line);
  }
  EXPECT_EQ(SessionThreadsAlive(), 1) << "Online while signed on does not reconnect";
}

// Whoever ends the session, the window ends in the Offline state.
TEST(StatusCommands, OfflineOrTheServerEndingTheSessionEmptiesTheWindow) {
  for (bool byServer : {false, true}) {
    Offline first;
    LiveSession live;
    Command(IDM_ONLINE);
    ASSERT_TRUE(live.WaitUp());
    SetStatus(byServer ? Status::kNotAvailable : Status::kAway);
    EnableMenuItem(GetMenu(g_windows.mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
    AddRow(5);
    if (byServer) {
      // Ended before its sign-on completed (this server never sends the list): said in a box.
      BoxWatcher boxes("Tovi - Error");
      closesocket(live.socket);
      live.socket = INVALID_SOCKET;
      EXPECT_TRUE(PumpUntil([&] { return CurrentStatus() == Status::kOffline && !boxes.Texts().empty(); }));
      EXPECT_EQ(boxes.Texts(),
                std::vector<std::string>{"The server ended the connection before the sign-on completed."});
    } else {
      Command(IDM_OFFLINE);
      EXPECT_EQ(SessionSocket(), 0u);
      EXPECT_TRUE(PeerClosed(live.socket));
    }
    EXPECT_TRUE(AddUserGrayed()) << byServer;
    EXPECT_EQ(Rows(), 0) << byServer;
    EXPECT_EQ(CurrentStatus(), Status::kOffline) << byServer;
    EXPECT_EQ(StatusLine(), "OFFLINE") << byServer;
    EXPECT_FALSE(SessionCurrent()) << byServer;
    EXPECT_TRUE(PumpUntil([] { return SessionThreadsAlive() == 0; })) << byServer;
  }
  Command(IDM_OFFLINE);  // again, already offline: the same state
  EXPECT_TRUE(AddUserGrayed());
  EXPECT_EQ(StatusLine(), "OFFLINE");
}

namespace {

std::string TrayTip() {
  wchar_t tip[kTrayTipSize];
  CopyTrayTip(tip);
  return Utf8Of(tip);
}

// The wait a reconnection starts with: the first reconnection tip seen after a drop (each
// second it counts down).
std::string FirstWait() {
  std::string tip;
  PumpUntil([&] {
    tip = TrayTip();
    return tip.rfind("Tovi - reconnecting in ", 0) == 0;
  });
  return tip;
}

// An empty server-stored list: what completes a sign-on.
const Bytes kEmptyRoster = Flap(2, {0, 0x13, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});

Bytes Refusal(uint16_t code) {
  return Flap(4, Cat({Tlv(1, Text("12345")), Tlv(8, {uint8_t(code >> 8), uint8_t(code)})}));
}
Bytes Goodbye(uint16_t code) { return Flap(4, Tlv(9, {uint8_t(code >> 8), uint8_t(code)})); }

// The servers of a run of attempts: each login connection is answered as the test says, and
// a sign-on is carried to its end (the empty list); the status it announced is kept.
struct Servers {
  Listener login, session;
  SOCKET live = INVALID_SOCKET;  // the signed-on session connection
  uint16_t announced = 0xFFFF;   // the status code of the last sign-on
  Servers() { UseSettings(login.Port()); }
  ~Servers() {
    if (live != INVALID_SOCKET) closesocket(live);
  }
  // Waits for the next login connection; false when none comes within 20 s.
  bool Refuse(const Bytes& reply) {
    SOCKET c = login.Accept();
    if (c == INVALID_SOCKET) return false;
    SendBytes(c, ServerHello());
    ReadFrameBytes(c);
    SendBytes(c, reply);
    PeerClosed(c);
    closesocket(c);
    return true;
  }
  bool SignOn() {
    std::atomic<bool> done{false};
    std::thread server([&] {
      Seen seen;
      SOCKET c = login.Accept();
      if (c == INVALID_SOCKET) return;
      ServeLogin(c, LoginReply(session.Port()), seen);
      live = session.Accept();
      GreetSession(live, seen);
      SendBytes(live, kEmptyRoster);
      for (int i = 0; i < 8; ++i) {  // the sign-on's last frames; the status is the fourth
        Bytes f = ReadFrameBytes(live);
        if (f.size() == 24 && f[7] == 0x01 && f[9] == 0x1E) {
          announced = uint16_t(f[22] << 8 | f[23]);
          break;
        }
      }
      done = true;
    });
    bool ok = PumpUntil([&] { return done.load() && CurrentStatus() != Status::kOffline; });
    server.join();
    return ok;
  }
  void Drop() {
    closesocket(live);
    live = INVALID_SOCKET;
  }
  // Logs the client in, takes its sign-on frame, then ends the session connection with `end`
  // (a plain close when null).
  void EndBeforeSignOn(void (*end)(SOCKET)) {
    Seen seen;
    SOCKET c = login.Accept();
    if (c == INVALID_SOCKET) return;
    ServeLogin(c, LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    if (s == INVALID_SOCKET) return;
    GreetSession(s, seen);
    if (end)
      end(s);
    else
      closesocket(s);
  }
};

void Reset(SOCKET s) {
  linger now = {1, 0};  // a zero linger time makes the close a reset
  setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
  closesocket(s);
}

// The box watcher for both titles the program uses.
struct Boxes {
  BoxWatcher errors{"Tovi - Error"}, notices{"Tovi"};
};

// Serves the window for that long; true when no attempt started meanwhile (one that had would
// still be waiting for the login server's hello).
bool NoAttemptWithin(int milliseconds) {
  const DWORD until = GetTickCount() + DWORD(milliseconds);
  while (GetTickCount() < until && !SessionCurrent()) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    PumpPending();
  }
  return !SessionCurrent();
}

}  // namespace

TEST(Reconnection, ADroppedSessionComesBackByItselfInTheChosenStatus) {
  Offline offline;
  Boxes boxes;
  Servers servers;
  Command(IDM_ONLINE);
  ASSERT_TRUE(servers.SignOn());
  EXPECT_EQ(servers.announced, 0x0000);
  EXPECT_EQ(TrayTip(), "Tovi - Online");
  Command(IDM_AWAY);
  ASSERT_EQ(StatusLine(), "AWAY");

  // The server goes away: the window is offline, and says it will try again. The session
  // lasted less than a minute, so it counts as a failed attempt: 10 s, not 5.
  servers.Drop();
  ASSERT_TRUE(PumpUntil([] { return CurrentStatus() == Status::kOffline && !SessionCurrent(); }));
  EXPECT_EQ(StatusLine(), "OFFLINE");
  EXPECT_EQ(Rows(), 0);
  EXPECT_EQ(FirstWait(), "Tovi - reconnecting in 10 s");
  EXPECT_TRUE(PumpUntil([] { return TrayTip() == "Tovi - reconnecting in 9 s"; })) << TrayTip();

  // The first attempt fails with a reply it cannot use: quietly, and the wait doubles.
  std::thread refuse([&] { servers.Refuse(Flap(4, Tlv(1, Text("12345")))); });
  EXPECT_TRUE(PumpUntil([] { return TrayTip() == "Tovi - reconnecting in 20 s"; })) << TrayTip();
  refuse.join();

  // Choosing a status tries at once, as the user's own attempt: its failure has its box.
  std::thread limited([&] { servers.Refuse(Refusal(0x0018)); });
  Command(IDM_NA);
  EXPECT_TRUE(PumpUntil([&] { return !boxes.errors.Texts().empty(); }));
  limited.join();
  EXPECT_EQ(boxes.errors.Texts(),
            std::vector<std::string>{"The server refused the login for now (too many attempts). "
                                     "Try again in a few minutes."});
  EXPECT_EQ(boxes.errors.Owners(), std::vector<HWND>{g_windows.mainWindow});
  // A rate limit makes the reconnection wait its longest.
  EXPECT_TRUE(PumpUntil([] { return TrayTip().rfind("Tovi - reconnecting in 30", 0) == 0; })) << TrayTip();

  Command(IDM_INVISIBLE);
  ASSERT_TRUE(servers.SignOn());
  EXPECT_EQ(servers.announced, 0x0100) << "signed on in the chosen status, never online in between";
  EXPECT_EQ(CurrentStatus(), Status::kInvisible);
  EXPECT_EQ(StatusLine(), "INVISIBLE");
  EXPECT_TRUE(PumpUntil([] { return TrayTip() == "Tovi - Invisible"; })) << TrayTip();

  // A second drop so soon after the sign-on goes on from the failures before it (80 s after
  // four); Offline during the wait stops the reconnection.
  servers.Drop();
  EXPECT_EQ(FirstWait(), "Tovi - reconnecting in 80 s");
  Command(IDM_OFFLINE);
  EXPECT_EQ(TrayTip(), "Tovi");
  EXPECT_TRUE(NoAttemptWithin(6500)) << "an attempt after Offline";
  Command(IDM_AWAY);  // with no reconnection waiting, a status needs a session again
  EXPECT_TRUE(PumpUntil([&] { return boxes.errors.Texts().size() == 2; }));
  EXPECT_EQ(boxes.errors.Texts().back(), "Please login before changing status.");
  EXPECT_TRUE(boxes.notices.Texts().empty());
}

// Refused for good, the reconnection stops, and says so once (the password may have been
// changed elsewhere: the user could not tell otherwise why Tovi stays offline).
TEST(Reconnection, StopsAtARefusedPasswordOrASecondLoginElsewhere) {
  for (bool elsewhere : {false, true}) {
    Offline offline;
    Boxes boxes;
    Servers servers;
    Command(IDM_ONLINE);
    ASSERT_TRUE(servers.SignOn()) << elsewhere;
    if (elsewhere) {
      SendBytes(servers.live, Goodbye(0x0001));
      EXPECT_TRUE(PumpUntil([&] { return !boxes.notices.Texts().empty(); }));
      EXPECT_EQ(boxes.notices.Texts(),
                std::vector<std::string>{"You were signed off: this Uin signed on from another place."});
      EXPECT_EQ(boxes.notices.Owners(), std::vector<HWND>{g_windows.mainWindow});
    } else {
      servers.Drop();
      EXPECT_NE(FirstWait(), "");
      std::thread refuse([&] { servers.Refuse(Refusal(0x0005)); });
      EXPECT_TRUE(PumpUntil([] { return TrayTip() == "Tovi"; })) << TrayTip();
      refuse.join();
      EXPECT_TRUE(PumpUntil([&] { return !boxes.errors.Texts().empty(); }));
      EXPECT_EQ(boxes.errors.Texts(),
                std::vector<std::string>{"Login error encountered. Check that both your "
                                         "uin and password are correct."});
      EXPECT_TRUE(boxes.notices.Texts().empty());
    }
    EXPECT_EQ(StatusLine(), "OFFLINE");
    EXPECT_EQ(TrayTip(), "Tovi");
    EXPECT_TRUE(NoAttemptWithin(6500)) << elsewhere;
    EXPECT_EQ(boxes.errors.Texts().size(), elsewhere ? 0u : 1u) << "told once";
  }
}

// A status chosen while an attempt is under way is the one its sign-on announces, and makes
// the attempt the user's own. (It was dropped: an Invisible user chosen during a reconnection
// signed on as Online, seen by every contact.)
TEST(Reconnection, AStatusChosenWhileAnAttemptIsUnderWayIsTheOneAnnounced) {
  Offline offline;
  Boxes boxes;
  Servers servers;
  Command(IDM_ONLINE);
  Command(IDM_INVISIBLE);  // the login server has not answered yet
  ASSERT_TRUE(servers.SignOn());
  EXPECT_EQ(servers.announced, 0x0100);
  EXPECT_EQ(StatusLine(), "INVISIBLE");

  // During an attempt of the reconnection's timer.
  servers.Drop();
  ASSERT_NE(FirstWait(), "");
  for (int i = 0; i < 8 && !SessionCurrent(); ++i) PumpUntil([] { return SessionCurrent(); });
  ASSERT_TRUE(SessionCurrent()) << "the timer's attempt did not start";
  Command(IDM_DND);
  ASSERT_TRUE(servers.SignOn());
  EXPECT_EQ(servers.announced, 0x0013);
  EXPECT_EQ(StatusLine(), "DND");

  // The attempt is the user's own now: its failure is told.
  servers.Drop();
  ASSERT_NE(FirstWait(), "");
  for (int i = 0; i < 8 && !SessionCurrent(); ++i) PumpUntil([] { return SessionCurrent(); });
  ASSERT_TRUE(SessionCurrent());
  Command(IDM_AWAY);
  std::thread refuse([&] { servers.Refuse(Refusal(0x0011)); });
  EXPECT_TRUE(PumpUntil([&] { return !boxes.errors.Texts().empty(); }));
  refuse.join();
  EXPECT_EQ(boxes.errors.Texts(),
            std::vector<std::string>{
                "Login error encountered. Check that both your uin and password are correct."});
  Command(IDM_OFFLINE);
}

// Offline wins: handled after a drop but before the window took the drop's event, it still
// ends everything, and no reconnection follows.
TEST(Reconnection, OfflineJustAfterADropIsNotUndoneByTheDrop) {
  Offline offline;
  Servers servers;
  Command(IDM_ONLINE);
  ASSERT_TRUE(servers.SignOn());
  servers.Drop();
  // The session thread sees the drop and ends; the window has not looked at its events yet.
  for (int i = 0; i < 2000 && (SessionThreadsAlive() != 0 || SessionCurrent()); ++i) Sleep(10);
  ASSERT_EQ(SessionThreadsAlive(), 0);
  Command(IDM_OFFLINE);
  PumpPending();
  EXPECT_EQ(StatusLine(), "OFFLINE");
  EXPECT_EQ(TrayTip(), "Tovi");
  EXPECT_TRUE(NoAttemptWithin(6500)) << "reconnected after Offline";
}

// A server that drops every session right after its sign-on (a kicked or broken account) is
// asked less and less often: such a session counts as a failed attempt.
TEST(Reconnection, SessionsThatDropRightAfterSignOnBackOff) {
  Offline offline;
  Servers servers;
  Command(IDM_ONLINE);
  ASSERT_TRUE(servers.SignOn());
  servers.Drop();
  EXPECT_EQ(FirstWait(), "Tovi - reconnecting in 10 s");
  ASSERT_TRUE(servers.SignOn());  // the timer's attempt signs on
  servers.Drop();
  EXPECT_EQ(FirstWait(), "Tovi - reconnecting in 20 s");
  Command(IDM_OFFLINE);
}

// The user's own attempt that fails says why, in the box of that failure.
TEST(StatusCommands, AFailedOnlineSaysWhy) {
  const uint16_t closed = ClosedPort();
  const struct {
    const char* name;
    std::function<void(Servers&)> setUp;
    std::function<void(Servers&)> serve;
    const char* text;
    bool ownerless;
  } cases[] = {
      {"bad host", [](Servers&) { strcpy(g_settings.LoginHost, "no-such-host.invalid"); }, nullptr,
       "Bad host name!", false},
      {"closed port", [&](Servers&) { g_settings.LoginPort = closed; }, nullptr,
       "Cannot connect to the server.", false},
      {"no proxy",
       [&](Servers&) {
         g_settings.Socks4Enabled = 1;
         strcpy(g_settings.Socks4Host, "127.0.0.1");
         g_settings.Socks4Port = closed;
       },
       nullptr, "Cannot connect to Socks4 proxy!", true},
      {"wrong password", nullptr, [](Servers& s) { s.Refuse(Refusal(0x0005)); },
       "Login error encountered. Check that both your uin and password are correct.", false},
      {"another refusal", nullptr, [](Servers& s) { s.Refuse(Refusal(0x0011)); },
       "Login error encountered. Check that both your uin and password are correct.", false},
      {"rate limit", nullptr, [](Servers& s) { s.Refuse(Refusal(0x001D)); },
       "The server refused the login for now (too many attempts). Try again in a few minutes.", false},
      // The session server ends the connection after the login, before the sign-on completes:
      // closed, reset, or a goodbye for another reason than a second login.
      {"session closed before sign-on", nullptr, [](Servers& s) { s.EndBeforeSignOn(nullptr); },
       "The server ended the connection before the sign-on completed.", false},
      {"session reset before sign-on", nullptr, [](Servers& s) { s.EndBeforeSignOn(Reset); },
       "The server ended the connection before the sign-on completed.", false},
      {"goodbye before sign-on", nullptr,
       [](Servers& s) {
         s.EndBeforeSignOn([](SOCKET c) {
           SendBytes(c, Goodbye(0x0002));
           closesocket(c);
         });
       },
       "The server ended the connection before the sign-on completed.", false},
      {"the login server closes", nullptr,
       [](Servers& s) {
         SOCKET c = s.login.Accept();
         SendBytes(c, ServerHello());
         ReadFrameBytes(c);
         closesocket(c);
       },
       "The server ended the connection.", false},
  };
  for (const auto& c : cases) {
    Offline offline;
    Boxes boxes;
    Servers servers;
    if (c.setUp) c.setUp(servers);
    std::thread server([&] {
      if (c.serve) c.serve(servers);
    });
    Command(IDM_ONLINE);
    EXPECT_TRUE(PumpUntil([&] { return !boxes.errors.Texts().empty() && !SessionCurrent(); })) << c.name;
    server.join();
    EXPECT_EQ(boxes.errors.Texts(), std::vector<std::string>{c.text}) << c.name;
    EXPECT_EQ(boxes.errors.Owners(), std::vector<HWND>{c.ownerless ? nullptr : g_windows.mainWindow})
        << c.name;
    EXPECT_EQ(StatusLine(), "OFFLINE") << c.name;
    EXPECT_EQ(TrayTip(), "Tovi") << c.name << ": no reconnection after the user's own attempt";
  }
  g_settings.Socks4Enabled = 0;
}
