// The session's events on the real main window: frames dispatched on a second thread, as the
// session thread does, become events that fill the real contact list, and the sign-on's end
// changes the status line, the tray icon and the "&Add User" item. The program's calls to the
// shell's notification icon come to a recorder here instead, so the test can see which icon
// was shown.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/main_window.h"
#include "app/status_table.h"
#include "dialogs/authorization_ids.h"
#include "dialogs/find_add.h"
#include "dialogs/find_add_ids.h"
#include "net/session.h"
#include "net/session_events.h"
#include "net/session_link.h"
#include "protocol/session_events.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/box_watcher.h"
#include "tests/win32/session_blocks.h"
#include "tests/win32/thread_pump.h"
#include "tests/win32/wide_text.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/tray_icon.h"
#include "ui/window_state.h"

namespace {

// Each call with the thread it came on and the status at that moment.
struct NotifyCall {
  DWORD message;
  HICON icon;
  DWORD thread;
  Status status;
};
std::vector<NotifyCall> g_notifyCalls;

BOOL WINAPI RecordNotifyIcon(DWORD message, PNOTIFYICONDATAW data) {
  g_notifyCalls.push_back({message, data->hIcon, GetCurrentThreadId(), CurrentStatus()});
  return TRUE;
}

}  // namespace

// Takes the place of shell32's entry, so the program's tray code calls the recorder.
extern "C" {
BOOL(WINAPI* g_notifyIconEntry)
(DWORD, PNOTIFYICONDATAW) __asm__("__imp__Shell_NotifyIconW@8") = RecordNotifyIcon;
}

namespace {

using SessionRun = SessionBlocks;

void RunOnSessionThread(SessionRun& run) { ASSERT_TRUE(DeliverBlocks(run)); }

// The windows' frames go to this recorder while a test has them connected.
RecordingSink g_windowSink;
bool g_windowsConnected = false;
FrameSink* WindowSink() { return g_windowsConnected ? &g_windowSink : nullptr; }

// One main window for the whole suite: hiding a window waits for the X server under Wine.
class SessionFrontendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_windows.instance = GetModuleHandleW(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    RegisterToviWinClass();
    g_windows.mainWindow = CreateMainWindow(100, 100, 125, 300);
    ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
    PumpUntilEnded(nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(g_windows.mainWindow);
    g_windows.mainWindow = nullptr;
    PumpUntilEnded(nullptr);
  }

  static std::string StatusLine() { return Utf8Of(WideWindowText(g_windows.statusLine)); }
  static bool AddUserGrayed() {
    return GetMenuState(GetMenu(g_windows.mainWindow), IDM_ADD_USER, MF_BYCOMMAND) & MF_GRAYED;
  }
  struct Row {
    std::string text;
    int image;
    uint32_t uin;
    bool operator==(const Row&) const = default;
  };
  // The rows as the control shows them: the picture is what it asks the main window for.
  static std::vector<Row> Rows() {
    std::vector<Row> rows;
    const int count = int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      wchar_t text[64] = {};
      LVITEMW item = {};
      item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
      item.iItem = i;
      item.pszText = text;
      item.cchTextMax = 64;
      SendMessageW(g_windows.contactList, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
      const auto* entry = reinterpret_cast<const ContactEntry*>(item.lParam);
      rows.push_back({Utf8Of(item.pszText), item.iImage, entry ? entry->uin : 0});
    }
    return rows;
  }
};

ByteVector Buddy(const std::string& uin, uint16_t itemId, const ByteVector& tlvs) {
  return Bytes().Be16(uint16_t(uin.size())).Text(uin).Be16(5).Be16(itemId).Be16(0).Counted(tlvs);
}
ByteVector Presence(const std::string& uin, uint16_t status) {
  return Snac(0x0003, 0x000B,
              Bytes().ByteCounted(uin).Be16(0).Be16(1).Tlv(0x0006, Bytes().Be16(0).Be16(status)));
}
ByteVector Offline(const std::string& uin) { return Snac(0x0003, 0x000C, Bytes().ByteCounted(uin)); }
// A server-stored list of buddies in group 5, each named by its Uin.
ByteVector Roster(const std::vector<std::string>& uins) {
  Bytes records;
  for (size_t i = 0; i < uins.size(); ++i) records.Raw(Buddy(uins[i], uint16_t(i + 1), {}));
  return Snac(0x0013, 0x0006, Bytes().U8(0).Be16(uint16_t(uins.size())).Raw(records).Be32(0));
}

TEST_F(SessionFrontendTest, ASignOnFromTheSessionThreadFillsTheListAndGoesOnline) {
  ASSERT_TRUE(g_windows.mainWindow);
  ASSERT_EQ(StatusLine(), "OFFLINE");
  ASSERT_TRUE(AddUserGrayed());
  const HICON offline = LoadIconA(g_windows.instance, MAKEINTRESOURCEA(IDI_TOVI_OFFLINE));
  const HICON online = LoadIconA(g_windows.instance, MAKEINTRESOURCEA(IDI_TOVI_ONLINE));
  ASSERT_FALSE(g_notifyCalls.empty());
  ASSERT_EQ(g_notifyCalls.back().icon, offline);

  // The list in two parts, the first flagged "more follows".
  SessionRun run;
  run.blocks = {{
      Snac(0x0001, 0x0003, Hex("00 01 00 13")),
      Snac(0x0001, 0x0018, Hex("00 01 00 04")),
      Snac(0x0013, 0x0006,
           Bytes()
               .U8(0)
               .Be16(3)
               .Raw(Bytes().Be16(0).Be16(5).Be16(0).Be16(1).Be16(0))  // the group
               .Raw(Buddy("11111", 1, Bytes().Tlv(0x0131, ByteVector{'Z', 'e', 'd'})))
               .Raw(Buddy("22222", 2, Bytes().Tlv(0x0131, Hex("41 6D C3 A9 6C 69 65"))))  // Amélie
               .Be32(0),
           0x0001),
      Snac(0x0013, 0x0006, Bytes().U8(0).Be16(1).Raw(Buddy("33333", 3, {})).Be32(0)),
      Presence("22222", 0x0000),
      Presence("33333", 0x0001),
  }};
  const size_t callsBefore = g_notifyCalls.size();
  RunOnSessionThread(run);

  EXPECT_EQ(Rows(), (std::vector<Row>{{"33333", kImageAway, 33333},
                                      {"Am\xC3\xA9lie", kImageOnline, 22222},
                                      {"Zed", kImageOffline, 11111}}));
  EXPECT_EQ(CurrentStatus(), Status::kOnline);
  EXPECT_EQ(StatusLine(), "ONLINE");
  EXPECT_FALSE(AddUserGrayed());
  // The tray turned online on the window's own thread, together with the status: a status
  // command of the user's comes wholly before or wholly after it.
  ASSERT_GT(g_notifyCalls.size(), callsBefore);
  for (size_t i = callsBefore; i < g_notifyCalls.size(); ++i) {
    const NotifyCall& call = g_notifyCalls[i];
    EXPECT_EQ(call.message, DWORD(NIM_MODIFY));
    EXPECT_EQ(call.icon, online);
    EXPECT_EQ(call.thread, GetWindowThreadProcessId(g_windows.mainWindow, nullptr));
    EXPECT_EQ(call.status, Status::kOnline);
  }
  // Step 1's two frames, the roster check, and the six that complete the sign-on, once.
  EXPECT_EQ(run.sink.frames.size(), 9u);
  ClearContactList();
  SetStatus(Status::kOffline);
}

// One person in two groups: both rows follow every presence change and the order.
TEST_F(SessionFrontendTest, AContactOnTwoRowsShowsOnePresenceOnBoth) {
  ASSERT_TRUE(g_windows.mainWindow);
  const ByteVector roster = Snac(0x0013, 0x0006,
                                 Bytes()
                                     .U8(0)
                                     .Be16(3)
                                     .Raw(Buddy("20", 1, Bytes().Tlv(0x0131, ByteVector{'B', 'o', 'b'})))
                                     .Raw(Buddy("10", 2, Bytes().Tlv(0x0131, ByteVector{'A', 'l'})))
                                     .Raw(Bytes().Be16(2).Text("20").Be16(6).Be16(3).Be16(0).Be16(0))
                                     .Be32(0),
                                 0x0001);
  SessionRun run;
  run.blocks = {{roster, Presence("20", 0x0011)}};
  RunOnSessionThread(run);
  EXPECT_EQ(Rows(),
            (std::vector<Row>{{"20", kImageAway, 20}, {"Bob", kImageAway, 20}, {"Al", kImageOffline, 10}}));

  run.blocks = {{Presence("10", 0x0000)}, {Offline("20")}};
  RunOnSessionThread(run);
  EXPECT_EQ(Rows(), (std::vector<Row>{
                        {"Al", kImageOnline, 10}, {"20", kImageOffline, 20}, {"Bob", kImageOffline, 20}}));
  ClearContactList();
}

// A pending addition is decided when the windows take it, after the rows the block added
// before it: a contact listed by then is not added again; another gets its row and the
// server-stored list edit, the nickname as the directory gave it.
TEST_F(SessionFrontendTest, APendingAdditionAddsTheContactUnlessItIsListedByThen) {
  ASSERT_TRUE(g_windows.mainWindow);
  g_sessionFrameSinkSource = WindowSink;
  g_windowsConnected = true;
  g_windowSink.frames.clear();
  g_protocol.RosterGroupId[0] = 0x00;
  g_protocol.RosterGroupId[1] = 0x05;
  auto reply = [](const char* nickname) {
    return MetaReply(
        0x07DA, Bytes().Le16(0x0104).U8(0x0A).DirString(nickname).DirString("").DirString("").DirString(""));
  };
  g_protocol.ShortInfoTarget = 10;
  SessionRun listed;
  listed.blocks = {{Roster({"10"}), reply("Al")}};
  RunOnSessionThread(listed);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"10", kImageOffline, 10}}));
  EXPECT_EQ(g_protocol.ShortInfoTarget, 0u);
  EXPECT_TRUE(g_windowSink.frames.empty());

  g_protocol.ShortInfoTarget = 12345;
  SessionRun unlisted;
  unlisted.blocks = {{reply("Al")}};
  RunOnSessionThread(unlisted);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"10", kImageOffline, 10}, {"Al", kImageOffline, 12345}}));
  ContactEntry entry;
  ASSERT_TRUE(ReadContactEntry(FindRowByUin(12345), &entry));
  EXPECT_EQ(entry.itemIds[0], 0x00);
  EXPECT_EQ(entry.itemIds[1], 0x05);
  ByteVector addItem =
      Hex("2A 02 00 00 00 1F 00 13 00 08 00 00 00 06 00 08"
          "00 05 31 32 33 34 35 00 05 00 00 00 00 00 06 01 31 00 02 41 6C");
  addItem[25] = entry.itemIds[2];
  addItem[26] = entry.itemIds[3];
  const ByteVector editBegin = Hex("2A 02 00 00 00 0A 00 13 00 11 00 00 00 00 00 11");
  const ByteVector editEnd = Hex("2A 02 00 00 00 0A 00 13 00 12 00 00 00 00 00 11");
  EXPECT_EQ(g_windowSink.Unsequenced(), (std::vector<ByteVector>{editBegin, addItem, editEnd}));
  EXPECT_TRUE(g_windowSink.Successive());
  g_windowsConnected = false;
  ClearContactList();
}

// Explorer starting again has lost every icon: the program adds its own back as it stands,
// also after the window was hidden to the tray.
TEST_F(SessionFrontendTest, ANewTaskBarGetsTheTrayIconBackWithItsPicture) {
  ASSERT_TRUE(g_windows.mainWindow);
  SetStatus(Status::kAway);
  SendMessageA(g_windows.mainWindow, WM_SIZE, SIZE_MINIMIZED, 0);  // hidden to the tray
  const size_t callsBefore = g_notifyCalls.size();
  SendMessageA(g_windows.mainWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  ASSERT_EQ(g_notifyCalls.size(), callsBefore + 1);
  EXPECT_EQ(g_notifyCalls.back().message, DWORD(NIM_ADD));
  EXPECT_EQ(g_notifyCalls.back().icon, LoadIconA(g_windows.instance, MAKEINTRESOURCEA(IDI_TOVI_AWAY)));
  wchar_t tip[kTrayTipSize];
  CopyTrayTip(tip);
  EXPECT_STREQ(tip, L"Tovi - Away");
  ShowWindow(g_windows.mainWindow, SW_RESTORE);
  SetStatus(Status::kOffline);
}

TEST_F(SessionFrontendTest, BlocksFromTheReceiveLoopLandAsTheirFramesAskedAndAStaleBlockIsDropped) {
  ASSERT_TRUE(g_windows.mainWindow);
  SessionRun run;
  run.blocks = {
      {Roster({"50", "40", "30", "20", "10"}), Presence("30", 0x0000), Presence("50", 0x0001)},
      {Presence("20", 0x0005), Offline("30"), Presence("10", 0x0000), Presence("99", 0x0000)},
      {Presence("40", 0x0000), Offline("10")},  // the session was stopped meanwhile
  };
  run.blocks.back().stale = true;
  RunOnSessionThread(run);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"10", kImageOnline, 10},
                                      {"20", kImageNotAvailable, 20},
                                      {"50", kImageAway, 50},
                                      {"30", kImageOffline, 30},
                                      {"40", kImageOffline, 40}}));
  ClearContactList();
}

// What is not a list change comes after the list changes before it: a search result's row is
// added while the presence before it already shows.
std::vector<std::vector<int>> g_picturesAtEachRow;
WNDPROC g_listProc;
LRESULT CALLBACK RecordPicturesAtRow(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == LVM_INSERTITEMW) {
    std::vector<int> pictures;
    for (int row = 0; row < int(SendMessageA(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)); ++row) {
      int image = -1;
      ReadContactRow(row, nullptr, 0, &image, nullptr);
      pictures.push_back(image);
    }
    g_picturesAtEachRow.push_back(pictures);
  }
  return CallWindowProcW(g_listProc, window, message, wParam, lParam);
}

// A Find/Add window whose search is under way, as the user left it.
HWND SearchingWindow() {
  HWND window = OpenFindAddWindow();
  g_sessionFrameSinkSource = WindowSink;
  g_windowsConnected = true;
  SendMessageA(window, WM_COMMAND, IDC_FIND_SEARCH, 0);
  g_windowsConnected = false;
  return window;
}

TEST_F(SessionFrontendTest, ListChangesReachTheListBeforeALaterEvent) {
  ASSERT_TRUE(g_windows.mainWindow);
  HWND findAdd = SearchingWindow();
  HWND results = GetDlgItem(findAdd, IDC_FIND_RESULTS);
  g_listProc = WNDPROC(SetWindowLongPtrW(results, GWLP_WNDPROC, LONG_PTR(RecordPicturesAtRow)));
  g_picturesAtEachRow.clear();

  const ByteVector fields =
      Bytes().DirString("Al").DirString("Alan").DirString("Smith").DirString("al@x.org");
  SessionRun run;
  run.blocks = {{Roster({"11", "22"})},
                {MetaReply(0x07DA, Bytes().Le16(0x01A4).U8(0x0A).Le16(40).Le32(7654321).Raw(fields)),
                 Presence("22", 0x0001)}};
  RunOnSessionThread(run);
  EXPECT_EQ(g_picturesAtEachRow, (std::vector<std::vector<int>>{{kImageAway, kImageOffline}}));
  DestroyWindow(findAdd);
  ClearContactList();
}

TEST_F(SessionFrontendTest, DirectoryRepliesFillTheListOfTheWindowThatSearched) {
  ASSERT_TRUE(g_windows.mainWindow);
  HWND findAdd = SearchingWindow();
  HWND list = GetDlgItem(findAdd, IDC_FIND_RESULTS);
  const ByteVector fields =
      Bytes().DirString("Al").DirString("Alan").DirString("Smith").DirString("al@x.org");
  SessionRun run;
  run.blocks = {{MetaReply(0x07DA, Bytes().Le16(0x01A4).U8(0x0A).Le16(40).Le32(7654321).Raw(fields))}};
  RunOnSessionThread(run);

  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
  std::vector<std::string> columns;
  for (int i = 0; i < 6; ++i) {
    wchar_t text[64] = {};
    LVITEMW item = {};
    item.iSubItem = i;
    item.pszText = text;
    item.cchTextMax = 64;
    SendMessageW(list, LVM_GETITEMTEXTW, 0, reinterpret_cast<LPARAM>(&item));
    columns.push_back(Utf8Of(text));
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"7654321", "Al", "Alan", "Smith", "al@x.org", ""}));
  LVITEMW row = {};
  row.mask = LVIF_PARAM;
  SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(row.lParam, LPARAM(7654321));
  DestroyWindow(findAdd);
}

// The boxes and the dialog a frame asks for never hold the session thread: its events are
// queued and it goes on at once; the user-interface thread shows them afterwards, one at a
// time, with their texts, titles and owners.
TEST_F(SessionFrontendTest, BoxesAndTheRequestDialogOpenWithoutHoldingTheSessionThread) {
  ASSERT_TRUE(g_windows.mainWindow);
  HWND findAdd = SearchingWindow();
  const ByteVector request = Snac(
      0x0004, 0x0007,
      Bytes().Be32(1).Be32(2).Be16(4).ByteCounted("7654321").Be16(0).Be16(0).Tlv(0x0005, Bytes()
                                                                                             .Le32(7654321)
                                                                                             .U8(6)
                                                                                             .U8(0)
                                                                                             .Le16(21)
                                                                                             .Text("Ann\xFE"
                                                                                                   "A\xFE"
                                                                                                   "B\xFE"
                                                                                                   "a@x\xFE"
                                                                                                   "1\xFE"
                                                                                                   "let me")
                                                                                             .U8(0)));
  SessionRun run;
  run.blocks = {{
      request,
      Snac(0x0013, 0x001C, Bytes().ByteCounted("87654321")),
      MetaReply(0x07DA, Bytes().Le16(0x01AE).U8(0x32)),
  }};
  HANDLE thread = CreateThread(nullptr, 0, QueueBlocksOnThread, &run, 0, nullptr);
  ASSERT_TRUE(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the session thread waited for a box";
  CloseHandle(thread);
  BoxWatcher errors("Tovi - Error"), notices("Tovi"), requests("Authorization Request", IDC_AUTH_CLOSE);
  const auto all = [&] {
    PumpUntilEnded(nullptr);
    return !errors.Texts().empty() && !notices.Texts().empty() && !requests.Owners().empty();
  };
  for (int i = 0; i < 400 && !all(); ++i) Sleep(10);
  EXPECT_EQ(errors.Texts(), std::vector<std::string>{"No User(s) Were Found."});
  // Owned by the window that searched.
  EXPECT_EQ(errors.Owners(), std::vector<HWND>{findAdd});
  EXPECT_EQ(notices.Texts(), std::vector<std::string>{"87654321 added you to his/her contact list."});
  EXPECT_EQ(notices.Owners(), std::vector<HWND>{g_windows.mainWindow});
  EXPECT_EQ(requests.Owners(), std::vector<HWND>{g_windows.mainWindow});
  DestroyWindow(findAdd);
}

// Counts this process's visible boxes titled "Tovi" while they come, the most open at one
// time, and closes each in turn as a user would, keeping their texts in order.
class NoticeCounter {
 public:
  NoticeCounter() : thread_([this] { Watch(); }) {}
  ~NoticeCounter() {
    stop_ = true;
    thread_.join();
  }
  int MostOpen() const { return most_; }
  std::vector<std::string> Texts() {
    std::lock_guard<std::mutex> l(mutex_);
    return texts_;
  }

 private:
  struct Found {
    std::vector<HWND> boxes;
  };
  static BOOL CALLBACK Visit(HWND w, LPARAM p) {
    DWORD process = 0;
    GetWindowThreadProcessId(w, &process);
    char cls[16] = {}, caption[16] = {};
    GetClassNameA(w, cls, sizeof cls);
    DWORD_PTR ignored;
    SendMessageTimeoutA(w, WM_GETTEXT, sizeof caption, reinterpret_cast<LPARAM>(caption), SMTO_BLOCK, 200,
                        &ignored);
    if (process == GetCurrentProcessId() && IsWindowVisible(w) && !strcmp(cls, "#32770") &&
        !strcmp(caption, "Tovi"))
      reinterpret_cast<Found*>(p)->boxes.push_back(w);
    return TRUE;
  }
  void Watch() {
    while (!stop_) {
      Found found;
      EnumWindows(Visit, reinterpret_cast<LPARAM>(&found));
      if (int(found.boxes.size()) > most_) most_ = int(found.boxes.size());
      if (!found.boxes.empty()) {
        HWND box = found.boxes[0];
        char text[256] = {};
        DWORD_PTR ignored;
        for (int i = 0; i < 50 && !text[0]; ++i) {
          SendMessageTimeoutA(GetDlgItem(box, 0xFFFF), WM_GETTEXT, sizeof text,
                              reinterpret_cast<LPARAM>(text), SMTO_BLOCK, 200, &ignored);
          if (!text[0]) Sleep(10);
        }
        {
          std::lock_guard<std::mutex> l(mutex_);
          texts_.push_back(text);
        }
        Sleep(30);  // long enough for a box opened inside this one's loop to show
        PostMessageA(box, WM_COMMAND, IDOK, 0);
        for (int i = 0; i < 200 && IsWindow(box); ++i) Sleep(5);
      }
      Sleep(5);
    }
  }
  std::atomic<bool> stop_{false};
  std::atomic<int> most_{0};
  std::mutex mutex_;
  std::vector<std::string> texts_;
  std::thread thread_;
};

// A burst of notices in one block shows one box at a time, the next when the last is closed;
// a notice like one already waiting comes once, and past kMostWaitingNotices waiting the rest
// are dropped with one box saying how many. (They used to open inside each other's modal
// loops: 20 at once, and some hundreds froze the program.)
TEST_F(SessionFrontendTest, NoticesShowOneAtATimeAndABurstIsBounded) {
  ASSERT_TRUE(g_windows.mainWindow);
  SessionRun run;
  run.blocks.emplace_back();
  for (int i = 0; i < 20; ++i) {
    run.blocks[0].frames.push_back(Snac(0x0013, 0x001C, Bytes().ByteCounted(std::to_string(70000 + i))));
    if (i == 0)  // the same notice again while it waits
      for (int again = 0; again < 3; ++again) run.blocks[0].frames.push_back(run.blocks[0].frames[0]);
  }
  NoticeCounter counter;
  RunOnSessionThread(run);
  // Whether the first one is on screen before the others come is the window's timing: either
  // way at most kMostWaitingNotices wait behind the one open.
  const auto done = [&] {
    const auto texts = counter.Texts();
    return !texts.empty() && texts.back().find("more notices") != std::string::npos;
  };
  for (int i = 0; i < 1000 && !done(); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpUntilEnded(nullptr);
  }
  for (int i = 0; i < 30; ++i) {  // time for a box too many to show itself
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpUntilEnded(nullptr);
  }
  const std::vector<std::string> texts = counter.Texts();
  ASSERT_GE(texts.size(), kMostWaitingNotices + 1);
  ASSERT_LE(texts.size(), kMostWaitingNotices + 2);
  const size_t shown = texts.size() - 1;
  std::vector<std::string> expected;
  for (size_t i = 0; i < shown; ++i)
    expected.push_back(std::to_string(70000 + i) + " added you to his/her contact list.");
  expected.push_back(std::to_string(20 - shown) +
                     " more notices came while these were open and were not shown.");
  EXPECT_EQ(texts, expected);
  EXPECT_EQ(counter.MostOpen(), 1);
  EXPECT_EQ(NoticesWaiting(), 0u);
}

}  // namespace
