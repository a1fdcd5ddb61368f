// The status and connection commands through the real main window: the status frames on a
// live loopback session, the offline box, Online and Offline, and the window returning to
// Offline when the server ends the session. HKEY_CURRENT_USER is redirected to a test key.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>

#include "handlers/protocol_state.h"
#include "resources/resource_ids.h"
#include "shell/commands.h"
#include "shell/contact_list.h"
#include "shell/main_window.h"
#include "shell/ui_state.h"
#include "tests/win32/redirected_registry.h"
#include "tests/win32/win32_transport_support.h"

namespace {

constexpr char kWindowClass[] = "ToviCommandsTestWindow";
WinsockUp g_winsock;

// First, so the windows below never see the program's settings.
const testing::Environment* const kRegistry = testing::AddGlobalTestEnvironment(new RedirectedRegistry("transport_commands"));

class Environment : public testing::Environment {
public:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES | ICC_INTERNET_CLASSES};
    InitCommonControlsEx(&controls);
    g_instance = GetModuleHandleA(nullptr);
    WNDCLASSA c = {};
    c.lpfnWndProc = MainWindowProc;
    c.hInstance = g_instance;
    c.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    c.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    c.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
    c.lpszClassName = kWindowClass; // not the program's: other test programs look for that one
    RegisterClassA(&c);
    g_mainWindow = CreateWindowExA(WS_EX_TOOLWINDOW, kWindowClass, "Tovi commands", WS_OVERLAPPEDWINDOW, 10, 10, 125,
                                   300, nullptr, nullptr, g_instance, nullptr);
    ShowWindow(g_mainWindow, SW_SHOWNORMAL);
  }
  void TearDown() override {
    DestroyWindow(g_mainWindow);
  }
};
const testing::Environment* const kEnvironment = testing::AddGlobalTestEnvironment(new Environment);

void Command(int id) { SendMessageA(g_mainWindow, WM_COMMAND, WPARAM(id), 0); }

std::string StatusLine() {
  PumpPending(); // the posted WM_SIZE rewrites it
  char text[32] = {};
  GetWindowTextA(g_statusLine, text, sizeof text);
  return text;
}

int Rows() { return int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0)); }
void AddRow(uint32_t uin) {
  const uint8_t ids[4] = {0, 1, 0, uint8_t(uin)};
  AddContactRow("someone", uin, ids);
}
bool AddUserGrayed() { return GetMenuState(GetMenu(g_mainWindow), IDM_ADD_USER, MF_BYCOMMAND) & MF_GRAYED; }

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

} // namespace

TEST(StatusCommands, AwayWhileOfflineShowsTheBoxAndChangesNothing) {
  Offline offline;
  for (int id : {IDM_AWAY, IDM_NA, IDM_INVISIBLE}) {
    BoxWatcher boxes("Tovi - Error");
    Command(id);
    PumpUntil([&] { return !boxes.Texts().empty(); });
    EXPECT_EQ(boxes.Texts(), std::vector<std::string>{"Please login before changing status."}) << id;
    EXPECT_EQ(boxes.Owners(), std::vector<HWND>{g_mainWindow}) << id;
    EXPECT_EQ(g_protocol.StatusMode, kOffline);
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
  EXPECT_EQ(boxes.Owners(), std::vector<HWND>{g_mainWindow});
}

TEST(StatusCommands, OnlineEmptiesTheListThenStartsOneSession) {
  Offline offline;
  AddRow(7);
  AddRow(8);
  LiveSession live;
  Command(IDM_ONLINE);
  EXPECT_EQ(Rows(), 0);
  EXPECT_TRUE(SessionCurrent());
  AddRow(9); // as a sign-on in progress would
  Command(IDM_ONLINE); // still signing on: neither a second session nor an emptied list
  EXPECT_EQ(Rows(), 1);
  EXPECT_TRUE(live.WaitUp());
  EXPECT_EQ(SessionThreadsAlive(), 1);
}

TEST(StatusCommands, EachStatusSendsItsFrameAndShowsItself) {
  Offline offline;
  LiveSession live;
  Command(IDM_ONLINE);
  ASSERT_TRUE(live.WaitUp());
  g_protocol.StatusMode = kOnline; // as the sign-on's end does
  const struct {
    int command;
    uint8_t code[2];
    int mode;
    const char* line;
  } cases[] = {
      {IDM_AWAY, {0x00, 0x01}, kAway, "AWAY"},
      {IDM_NA, {0x00, 0x05}, kNotAvailable, "NA"},
      {IDM_INVISIBLE, {0x01, 0x00}, kInvisible, "INVISIBLE"},
      {IDM_ONLINE, {0x00, 0x00}, kOnline, "ONLINE"},
  };
  uint16_t previous = 0;
  for (const auto& c : cases) {
    Command(c.command);
    Bytes frame = ReadFrameBytes(live.socket);
    ASSERT_EQ(frame.size(), 24u) << c.line;
    Bytes fixed = {0x2A, 0x02, 0x00, 0x12, 0x00, 0x01, 0x00, 0x1E, 0x00, 0x00, 0x00, 0x00,
                   0x00, 0x1E, 0x00, 0x06, 0x00, 0x04, 0x00, 0x02, c.code[0], c.code[1]};
    Bytes got(frame.begin(), frame.begin() + 2);
    got.insert(got.end(), frame.begin() + 4, frame.end());
    EXPECT_EQ(got, fixed) << c.line;
    uint16_t sequence = uint16_t(frame[2] << 8 | frame[3]);
    if (previous) {
      EXPECT_EQ(sequence, uint16_t(previous + 1)) << c.line;
    }
    previous = sequence;
    EXPECT_EQ(g_protocol.StatusMode, c.mode) << c.line;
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
    g_protocol.StatusMode = byServer ? kNotAvailable : kAway;
    EnableMenuItem(GetMenu(g_mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
    AddRow(5);
    if (byServer) {
      closesocket(live.socket);
      live.socket = INVALID_SOCKET;
      EXPECT_TRUE(PumpUntil([] { return g_protocol.StatusMode == kOffline; }));
    } else {
      Command(IDM_OFFLINE);
      EXPECT_EQ(SessionSocket(), 0u);
      EXPECT_TRUE(PeerClosed(live.socket));
    }
    EXPECT_TRUE(AddUserGrayed()) << byServer;
    EXPECT_EQ(Rows(), 0) << byServer;
    EXPECT_EQ(g_protocol.StatusMode, kOffline) << byServer;
    EXPECT_EQ(StatusLine(), "OFFLINE") << byServer;
    EXPECT_FALSE(SessionCurrent()) << byServer;
    EXPECT_TRUE(PumpUntil([] { return SessionThreadsAlive() == 0; })) << byServer;
  }
  Command(IDM_OFFLINE); // again, already offline: the same state
  EXPECT_TRUE(AddUserGrayed());
  EXPECT_EQ(StatusLine(), "OFFLINE");
}
