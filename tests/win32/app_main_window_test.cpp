// The main window under Wine with the real resources: what creation builds, the layout and the
// status strip, hiding to the tray and back, popup menus, position saving, shutdown, and the
// session thread's way onto the user-interface thread. All of HKEY_CURRENT_USER is redirected
// to a key of this program's own, so the program's settings are never touched.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/status_table.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "tests/win32/redirected_registry.h"
#include "ui/contact_list.h"
#include "ui/settings_store.h"
#include "net/session.h"
#include "net/session_events.h"
#include "protocol/session_events.h"
#include "tests/win32/wide_text.h"
#include "ui/window_state.h"

namespace {

const testing::Environment* const kRegistry =
    testing::AddGlobalTestEnvironment(new RedirectedRegistry("main_window"));

// Dispatches what is waiting, for about `ms` milliseconds; true when WM_QUIT came by (its
// exit code in *quitCode).
bool Pump(int ms = 100, WPARAM* quitCode = nullptr) {
  bool quit = false;
  const DWORD end = GetTickCount() + DWORD(ms);
  do {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      if (message.message == WM_QUIT) {
        quit = true;
        if (quitCode) *quitCode = message.wParam;
        continue;
      }
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
  } while (GetTickCount() < end);
  return quit;
}

bool TrayIconExists(HWND window) {
  NOTIFYICONDATAA record = {};
  record.cbSize = 88;
  record.hWnd = window;
  record.uID = 0;
  return Shell_NotifyIconA(NIM_MODIFY, &record);
}

bool ReadSavedPosition(int32_t place[4]) {
  HKEY key = OpenSettingsKey(KEY_READ, nullptr);
  const bool found = key && ReadWindowPosition(key, place);
  if (key) RegCloseKey(key);
  return found;
}

// The menus shown while `action` runs: each is recorded when it opens and closed at once.
HHOOK g_menuHook;
std::vector<HMENU>* g_menusShown;

LRESULT CALLBACK RecordMenus(int code, WPARAM wParam, LPARAM lParam) {
  const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && call->message == WM_INITMENUPOPUP && g_menusShown)
    g_menusShown->push_back(reinterpret_cast<HMENU>(call->wParam));
  return CallNextHookEx(g_menuHook, code, wParam, lParam);
}

void CALLBACK CloseMenus(HWND, UINT, UINT_PTR, DWORD) { EndMenu(); }

template <class Action>
std::vector<HMENU> MenusShownBy(Action action) {
  std::vector<HMENU> shown;
  g_menusShown = &shown;
  g_menuHook = SetWindowsHookExA(WH_CALLWNDPROC, RecordMenus, nullptr, GetCurrentThreadId());
  const UINT_PTR timer = SetTimer(nullptr, 0, 200, CloseMenus);
  action();
  KillTimer(nullptr, timer);
  UnhookWindowsHookEx(g_menuHook);
  g_menusShown = nullptr;
  Pump(50);
  return shown;
}

// A menu as lines: "text id", "text id grayed", "-" for a separator, "text >" for a popup
// whose items follow indented.
void Describe(HMENU menu, const std::string& indent, std::vector<std::string>& lines) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, UINT(i), text, sizeof text, MF_BYPOSITION);
    // For a popup the state's high byte is its item count, so popups are told apart first.
    const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
    if (HMENU sub = GetSubMenu(menu, i)) {
      lines.push_back(indent + text + " >");
      Describe(sub, indent + "  ", lines);
    } else if (state & MF_SEPARATOR) {
      lines.push_back(indent + "-");
    } else {
      lines.push_back(indent + text + " " + std::to_string(GetMenuItemID(menu, i)) +
                      (state & MF_GRAYED ? " grayed" : ""));
    }
  }
}

std::vector<std::string> Describe(HMENU menu) {
  std::vector<std::string> lines;
  Describe(menu, "", lines);
  return lines;
}

RECT ChildRect(HWND child) {
  RECT r;
  GetWindowRect(child, &r);
  MapWindowPoints(HWND_DESKTOP, GetParent(child), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

class MainWindowTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_windows.instance = GetModuleHandleA(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterToviWinClass();
  }

  void SetUp() override { Create(300, 200, 125, 300); }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    Pump(50);  // takes the quit message the destruction posts
    g_windows.mainWindow = nullptr;
  }

  void Create(int x, int y, int width, int height) {
    window_ = CreateMainWindow(x, y, width, height);
    ASSERT_TRUE(window_);
    g_windows.mainWindow = window_;
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    Pump();
  }

  HWND window_ = nullptr;
};

TEST_F(MainWindowTest, CreationBuildsBothChildrenAndResetsTheSharedState) {
  DestroyWindow(window_);
  Pump(50);
  SetStatus(Status::kNotAvailable);
  Create(300, 200, 125, 300);
  EXPECT_EQ(CurrentStatus(), Status::kOffline);

  const struct {
    HWND child;
    const char* className;
    LONG style;
  } children[] = {{g_windows.contactList, "SysListView32", 0x50004021},
                  {g_windows.statusLine, "Static", 0x50001201}};
  for (const auto& c : children) {
    char className[32] = {};
    GetClassNameA(c.child, className, sizeof className);
    EXPECT_STRCASEEQ(className, c.className);
    EXPECT_EQ(GetParent(c.child), window_);
    EXPECT_EQ(GetWindowLongA(c.child, GWL_STYLE), c.style) << c.className;
    // A sunken static control gives itself the static edge; nothing else is added.
    EXPECT_EQ(GetWindowLongA(c.child, GWL_EXSTYLE) & ~WS_EX_STATICEDGE, 0) << c.className;
    EXPECT_EQ(GetDlgCtrlID(c.child), 0) << c.className;
  }

  LOGFONTA font = {};
  ASSERT_TRUE(GetObjectA(reinterpret_cast<HFONT>(SendMessageW(g_windows.statusLine, WM_GETFONT, 0, 0)),
                         sizeof font, &font));
  EXPECT_EQ(font.lfHeight, 14);
  EXPECT_EQ(font.lfWeight, 0);
  EXPECT_FALSE(font.lfItalic || font.lfUnderline || font.lfStrikeOut);
  EXPECT_STREQ(font.lfFaceName, "MS Sans Serif");

  const auto images =
      reinterpret_cast<HIMAGELIST>(SendMessageW(g_windows.contactList, LVM_GETIMAGELIST, LVSIL_SMALL, 0));
  ASSERT_TRUE(images);
  EXPECT_EQ(ImageList_GetImageCount(images), 5);
  int cx = 0, cy = 0;
  ImageList_GetIconSize(images, &cx, &cy);
  EXPECT_EQ(cx, 16);
  EXPECT_EQ(cy, 16);

  EXPECT_TRUE(TrayIconExists(window_));
}

TEST_F(MainWindowTest, PopupMenusHoldTheirItemsInOrder) {
  // Every status in every status menu, each offered, with the same labels as the menu bar's.
  const std::vector<std::string> status = {"&Online 40004",    "&Free For Chat 40009", "&Away 40005",
                                           "&NA 40006",        "Occu&pied 40007",      "&DND 40008",
                                           "&Invisible 40010", "Of&fline 40002"};
  std::vector<std::string> tray = {"My Status >"};
  for (const auto& line : status) tray.push_back("  " + line);
  tray.insert(tray.end(), {"-", "Hide/Show 39999", "Exit Program 40003"});
  EXPECT_EQ(Describe(g_windows.trayMenu), tray);
  EXPECT_EQ(Describe(g_windows.statusMenu), status);
  EXPECT_EQ(Describe(g_windows.contactMenu),
            (std::vector<std::string>{"Send Message 40013", "View User Details 40014", "Delete User 40015"}));
  EXPECT_EQ(Describe(g_windows.messageEditMenu),
            (std::vector<std::string>{"Cut 40100", "Copy 40101", "Paste 40102", "Delete 40103", "-",
                                      "Select All 40104"}));
  EXPECT_EQ(Describe(g_windows.historyCopyMenu),
            (std::vector<std::string>{"Copy 40105", "Select All 40106"}));
}

TEST_F(MainWindowTest, MenuBarIsTheProgramsResource) {
  EXPECT_EQ(Describe(GetMenu(window_)),
            (std::vector<std::string>{
                "&Menu >", "  &Add User 40011 grayed", "  -", "  &Options 40001", "  &Help >",
                "    &About 40012", "    &Website 40016", "  -", "  Exit 40003", "&Status >",
                "  &Online 40004", "  &Free For Chat 40009", "  &Away 40005", "  &NA 40006",
                "  Occu&pied 40007", "  &DND 40008", "  &Invisible 40010", "  Of&fline 40002"}));
}

TEST_F(MainWindowTest, ListIsOnePixelNarrowerAndTheStripTwentyHigh) {
  for (const SIZE size : {SIZE{125, 300}, SIZE{240, 180}, SIZE{400, 500}}) {
    SetWindowPos(window_, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    RECT client;
    GetClientRect(window_, &client);
    const RECT list = ChildRect(g_windows.contactList), strip = ChildRect(g_windows.statusLine);
    EXPECT_EQ(list.left, 0);
    EXPECT_EQ(list.top, 0);
    EXPECT_EQ(list.right, client.right - 1);
    EXPECT_EQ(list.bottom, client.bottom - 18);
    EXPECT_EQ(strip.left, 0);
    EXPECT_EQ(strip.top, client.bottom - 18);
    EXPECT_EQ(strip.right, client.right);
    EXPECT_EQ(strip.bottom - strip.top, 20);
  }
}

// The one setter of the status: the strip's text, the tray icon and tip, and the check mark in
// every status menu (the menu bar's, the popup's, the tray's) follow it at once.
TEST_F(MainWindowTest, SetStatusChangesTheStripTheTrayAndEveryMenusCheck) {
  const struct {
    Status status;
    const char* strip;
    int icon;
    const char* tip;
  } cases[] = {
      {Status::kOnline, "ONLINE", IDI_TOVI_ONLINE, "Tovi - Online"},
      {Status::kFreeForChat, "FREE FOR CHAT", IDI_TOVI_ONLINE, "Tovi - Free for chat"},
      {Status::kAway, "AWAY", IDI_TOVI_AWAY, "Tovi - Away"},
      {Status::kNotAvailable, "NA", IDI_TOVI_NA, "Tovi - NA"},
      {Status::kOccupied, "OCCUPIED", IDI_TOVI_AWAY, "Tovi - Occupied"},
      {Status::kDoNotDisturb, "DND", IDI_TOVI_AWAY, "Tovi - DND"},
      {Status::kInvisible, "INVISIBLE", IDI_TOVI_INVISIBLE, "Tovi - Invisible"},
      {Status::kOffline, "OFFLINE", IDI_TOVI_OFFLINE, "Tovi"},
  };
  HMENU bar = GetMenu(window_);
  HMENU menus[] = {GetSubMenu(bar, GetMenuItemCount(bar) - 1), g_windows.statusMenu,
                   GetSubMenu(g_windows.trayMenu, 0)};
  for (const auto& c : cases) {
    SetStatus(c.status);
    EXPECT_EQ(Utf8Of(WideWindowText(g_windows.statusLine)), c.strip);
    EXPECT_EQ(TrayIconId(), c.icon) << c.strip;
    wchar_t tip[kTrayTipSize];
    CopyTrayTip(tip);
    EXPECT_EQ(Utf8Of(tip), c.tip);
    for (HMENU menu : menus) {
      ASSERT_EQ(GetMenuItemCount(menu), 8);
      for (int i = 0; i < 8; ++i) {
        const UINT state = GetMenuState(menu, UINT(i), MF_BYPOSITION);
        const bool checked = (state & MF_CHECKED) != 0;
        EXPECT_EQ(checked, int(GetMenuItemID(menu, i)) == RowOf(c.status).menuId) << c.strip << " item " << i;
        EXPECT_FALSE(state & MF_GRAYED) << c.strip << " item " << i;
      }
    }
  }
}

TEST_F(MainWindowTest, CloseHidesToTheTrayAndKeepsTheProgram) {
  SendMessageW(window_, WM_CLOSE, 0, 0);
  EXPECT_FALSE(Pump(50));
  EXPECT_TRUE(IsWindow(window_));
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_TRUE(IsIconic(window_));
  EXPECT_TRUE(TrayIconExists(window_));
}

TEST_F(MainWindowTest, TrayDoubleClickHidesThenRestoresInPlace) {
  RECT before;
  GetWindowRect(window_, &before);
  SendMessageW(window_, UM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
  Pump(50);
  EXPECT_FALSE(IsWindowVisible(window_));
  EXPECT_TRUE(IsIconic(window_));
  SendMessageW(window_, UM_TRAYNOTIFY, 0, WM_LBUTTONDBLCLK);
  Pump(50);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_FALSE(IsIconic(window_));
  RECT after;
  GetWindowRect(window_, &after);
  EXPECT_TRUE(EqualRect(&before, &after))
      << after.left << "," << after.top << " " << after.right << "," << after.bottom;
}

TEST_F(MainWindowTest, HideShowOnlyFromMenusAndNeverOnAMaximisedWindow) {
  SendMessageW(window_, WM_COMMAND, IDM_HIDE_SHOW, 1);  // lParam of a control, not a menu
  EXPECT_TRUE(IsWindowVisible(window_));
  ShowWindow(window_, SW_MAXIMIZE);
  Pump(20);
  SendMessageW(window_, WM_COMMAND, IDM_HIDE_SHOW, 0);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_TRUE(IsZoomed(window_));
}

TEST_F(MainWindowTest, EachPopupMenuShowsWhereItBelongs) {
  NMHDR rightClick = {g_windows.contactList, 0, UINT(NM_RCLICK)};
  const struct {
    const char* what;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HMENU expected;  // 0: no menu at all
  } cases[] = {
      {"tray right button", UM_TRAYNOTIFY, 0, WM_RBUTTONDOWN, g_windows.trayMenu},
      {"right button in the client area", WM_RBUTTONDOWN, 0, MAKELPARAM(5, 290), g_windows.statusMenu},
      {"right click in the list", WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&rightClick), g_windows.contactMenu},
      {"another icon's right button", UM_TRAYNOTIFY, 1, WM_RBUTTONDOWN, nullptr},
      {"tray left button", UM_TRAYNOTIFY, 0, WM_LBUTTONDOWN, nullptr},
  };
  for (const auto& c : cases) {
    const auto shown = MenusShownBy([&] { SendMessageW(window_, c.message, c.wParam, c.lParam); });
    if (c.expected) {
      ASSERT_FALSE(shown.empty()) << c.what;
      EXPECT_EQ(shown.front(), c.expected) << c.what;
    } else {
      EXPECT_TRUE(shown.empty()) << c.what;
    }
    EXPECT_TRUE(IsWindowVisible(window_)) << c.what;
  }
}

TEST_F(MainWindowTest, AnotherTrayIconsDoubleClickDoesNothing) {
  SendMessageW(window_, UM_TRAYNOTIFY, 1, WM_LBUTTONDBLCLK);
  Pump(50);
  EXPECT_TRUE(IsWindowVisible(window_));
  EXPECT_FALSE(IsIconic(window_));
}

TEST_F(MainWindowTest, OnlyMovesTheUserChoseAreSaved) {
  const int32_t unset[4] = {-1, -1, -1, -1};
  HKEY key = OpenSettingsKey(KEY_WRITE, nullptr);
  ASSERT_TRUE(key);
  RegSetValueExA(key, "position", 0, REG_BINARY, reinterpret_cast<const BYTE*>(unset), sizeof unset);
  RegCloseKey(key);

  const struct {
    const char* what;
    int x, y, cx, cy;
    UINT flags;
    int32_t saved[4];
  } cases[] = {
      {"a plain move", 100, 50, 130, 310, 0, {100, 50, 130, 310}},
      {"a move to x = 0", 0, 60, 130, 310, 0, {100, 50, 130, 310}},
      {"a frame change", 200, 70, 140, 320, SWP_FRAMECHANGED, {100, 50, 130, 310}},
      {"a hiding move", 210, 80, 150, 330, SWP_HIDEWINDOW, {100, 50, 130, 310}},
      {"shown again at a new place", 220, 90, 150, 330, SWP_SHOWWINDOW, {220, 90, 150, 330}},
      {"a resize", 220, 90, 170, 280, SWP_NOMOVE, {220, 90, 170, 280}},
  };
  for (const auto& c : cases) {
    SetWindowPos(window_, nullptr, c.x, c.y, c.cx, c.cy, c.flags | SWP_NOZORDER | SWP_NOACTIVATE);
    Pump(20);
    int32_t place[4] = {};
    ASSERT_TRUE(ReadSavedPosition(place)) << c.what;
    EXPECT_EQ(std::vector<int32_t>(place, place + 4), std::vector<int32_t>(c.saved, c.saved + 4)) << c.what;
  }
  // Hiding to the tray and coming back leave the place the user chose.
  SendMessageW(window_, WM_CLOSE, 0, 0);
  Pump(50);
  SendMessageW(window_, WM_COMMAND, IDM_HIDE_SHOW, 0);
  Pump(50);
  int32_t place[4] = {};
  ASSERT_TRUE(ReadSavedPosition(place));
  EXPECT_EQ(std::vector<int32_t>(place, place + 4), (std::vector<int32_t>{220, 90, 170, 280}));
}

// Explorer starting again knows no icons; it tells every window with "TaskbarCreated".
TEST_F(MainWindowTest, ANewTaskBarGetsTheTrayIconBack) {
  NOTIFYICONDATAA record = {};
  record.cbSize = 88;
  record.hWnd = window_;
  ASSERT_TRUE(Shell_NotifyIconA(NIM_DELETE, &record));  // the shell that had it went away
  ASSERT_FALSE(TrayIconExists(window_));
  SendMessageW(window_, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  EXPECT_TRUE(TrayIconExists(window_));
}

TEST_F(MainWindowTest, ExitReleasesEverythingOnceAndQuits) {
  const HMENU menus[] = {g_windows.trayMenu, g_windows.statusMenu, g_windows.contactMenu,
                         g_windows.messageEditMenu, g_windows.historyCopyMenu};
  const HMENU statusSubmenu = GetSubMenu(g_windows.trayMenu, 0);
  SendMessageW(window_, WM_COMMAND, IDM_EXIT, 0);
  WPARAM code = 99;
  EXPECT_TRUE(Pump(50, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(IsWindow(window_));  // Exit ends the loop; the window is not destroyed
  EXPECT_FALSE(TrayIconExists(window_));
  for (HMENU menu : menus) EXPECT_FALSE(IsMenu(menu));
  EXPECT_FALSE(IsMenu(statusSubmenu));
  EXPECT_EQ(SendMessageW(g_windows.contactList, LVM_GETIMAGELIST, LVSIL_SMALL, 0), 0);
  // The destruction that follows in TearDown runs the same steps again and must release nothing twice.
}

TEST_F(MainWindowTest, DestructionRemovesTheTrayIconAndQuits) {
  DestroyWindow(window_);
  WPARAM code = 99;
  EXPECT_TRUE(Pump(50, &code));
  EXPECT_EQ(code, 0u);
  EXPECT_FALSE(TrayIconExists(window_));
  window_ = nullptr;
}

// What another thread queues is done on the window's own thread, when the window takes it.
TEST_F(MainWindowTest, SessionEventsAreTakenOnTheWindowsThread) {
  std::thread session([] {
    EventChain events;
    EventFrontend frontend(events, CurrentSessionNumber());
    const uint8_t ids[4] = {0, 1, 0, 2};
    frontend.OnRosterContact(u"Ann", 1, ids);
    frontend.OnPresence(1, kImageOnline, false);
    QueueSessionEvents(events);
  });
  session.join();
  EXPECT_EQ(FindRowByUin(1), -1);  // not before the window looks
  Pump(50);
  int image = -1;
  EXPECT_TRUE(ReadContactRow(FindRowByUin(1), nullptr, 0, &image, nullptr));
  EXPECT_EQ(image, kImageOnline);

  // A stray message, as anything on the desktop could send, finds nothing to take.
  EXPECT_EQ(SendMessageW(window_, UM_SESSIONEVENTS, 0x1234, 0x5678), 0);
  ClearContactList();
}

// At the window's first-run size (125 x 300) the rows stand one under the other with nothing
// to scroll sideways: no horizontal bar, and after a row is focused and brought into view (as
// a double click or the arrow keys do) every row's picture still starts inside the list.
// Long lists scroll down only.
TEST_F(MainWindowTest, RowsFitTheDefaultWidthAndNeverScrollSideways) {
  const char* names[] = {"Alice", "Bob",   "Carol",
                         "Echo",  "10010", "Dave",
                         "Eve",   "Grace", "a nickname far wider than the window",
                         "Zed",   "Yan",   "Xia",
                         "Wu",    "Vic",   "Uma",
                         "Tom",   "Sam",   "Ray",
                         "Quin",  "Pat"};
  for (int count : {8, 20}) {
    ClearContactList();
    for (int i = 0; i < count; ++i) {
      const uint8_t ids[4] = {0, 1, 0, uint8_t(i + 1)};
      ASSERT_TRUE(AddContactRow(Wide(names[i]).c_str(), uint32_t(i + 1), ids));
    }
    SortContactList();
    Pump(100);
    const int last = int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)) - 1;
    for (int row : {FindRowByUin(7), last}) {
      SetFocus(g_windows.contactList);
      LVITEMW state = {};
      state.stateMask = state.state = LVIS_FOCUSED | LVIS_SELECTED;
      SendMessageW(g_windows.contactList, LVM_SETITEMSTATE, WPARAM(row), reinterpret_cast<LPARAM>(&state));
      SendMessageW(g_windows.contactList, LVM_ENSUREVISIBLE, WPARAM(row), FALSE);
      Pump(100);
      SCROLLINFO bar = {};
      bar.cbSize = sizeof bar;
      bar.fMask = SIF_ALL;
      const bool sideways = (GetWindowLongA(g_windows.contactList, GWL_STYLE) & WS_HSCROLL) &&
                            GetScrollInfo(g_windows.contactList, SB_HORZ, &bar) && bar.nMax >= int(bar.nPage);
      EXPECT_FALSE(sideways) << count << " rows, row " << row << " focused: the list scrolls sideways";
      RECT client;
      GetClientRect(g_windows.contactList, &client);
      int top = INT_MIN;
      for (int i = 0; i <= last; ++i) {
        RECT icon = {};
        icon.left = LVIR_ICON;
        SendMessageW(g_windows.contactList, LVM_GETITEMRECT, WPARAM(i), reinterpret_cast<LPARAM>(&icon));
        EXPECT_GE(icon.left, 0) << count << " rows, row " << i << ": its picture is cut at the left";
        EXPECT_LE(icon.right, client.right) << count << " rows, row " << i;
        EXPECT_GT(icon.top, top) << count << " rows: row " << i << " is not below the one before";
        top = icon.top;
      }
    }
  }
  ClearContactList();
}

// Rows in every presence, shown as the user sees them. With TOVI_SCREENSHOT_SIGNAL set (by the
// screenshot wrapper) the window stays up until that file is removed.
TEST_F(MainWindowTest, FilledListShowsEachPresencesPicture) {
  SetWindowPos(window_, nullptr, 300, 120, 170, 330, SWP_NOZORDER);
  const struct {
    const char* text;
    uint32_t uin;
    int image;
  } rows[] = {{"Carl", 3, kImageOnline}, {"Aaron", 1, kImageOffline},     {"Bob", 2, kImageAway},
              {"Al", 4, kImageOnline},   {"Dana", 5, kImageNotAvailable}, {"123456789", 6, kImageOffline},
              {"zoe", 7, kImageAway},    {"Eve", 8, kImageNotAvailable}};
  for (const auto& r : rows) {
    const uint8_t ids[4] = {0, 1, 0, uint8_t(r.uin)};
    ASSERT_TRUE(AddContactRow(Wide(r.text).c_str(), r.uin, ids));
    SetContactImage(FindRowByUin(r.uin), r.image);
  }
  SortContactList();
  SetStatus(Status::kOnline);
  InvalidateRect(g_windows.contactList, nullptr, TRUE);
  Pump(300);

  // Each row's icon area holds its picture's colours: a green flower for the present ones
  // (with a dark-framed badge when away or not available, the "NA" one filled dark blue), a
  // red one for the offline ones. The 256-colour list maps the icons to its own palette, so
  // colours are told by kind, not by value.
  HDC dc = GetDC(g_windows.contactList);
  for (const auto& r : rows) {
    RECT icon = {};
    icon.left = LVIR_ICON;
    SendMessageW(g_windows.contactList, LVM_GETITEMRECT, WPARAM(FindRowByUin(r.uin)),
                 reinterpret_cast<LPARAM>(&icon));
    int green = 0, red = 0, dark = 0, navy = 0;
    for (int y = icon.top; y < icon.bottom; ++y)
      for (int x = icon.left; x < icon.right; ++x) {
        const COLORREF c = GetPixel(dc, x, y);
        const int R = GetRValue(c), G = GetGValue(c), B = GetBValue(c);
        green += G > R + 50 && G > B + 50;
        red += R > G + 80 && R > B + 80;
        dark += std::max({R, G, B}) < 0x50;
        navy += B > R + 40 && B > G + 20 && B < 0xA0;
      }
    const bool present = r.image != kImageOffline;
    EXPECT_EQ(green > 10, present) << r.text;
    EXPECT_EQ(red > 10, !present) << r.text;
    EXPECT_EQ(dark > 6, r.image == kImageAway || r.image == kImageNotAvailable) << r.text;  // a badge's frame
    EXPECT_EQ(navy > 6, r.image == kImageNotAvailable) << r.text;
  }
  ReleaseDC(g_windows.contactList, dc);

  if (const char* signal = std::getenv("TOVI_SCREENSHOT_SIGNAL")) {
    HANDLE file = CreateFileA(signal, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(file);
    for (int i = 0; i < 300 && GetFileAttributesA(signal) != INVALID_FILE_ATTRIBUTES; ++i) Pump(100);
  }
  ClearContactList();
  SetStatus(Status::kOffline);
}

}  // namespace
