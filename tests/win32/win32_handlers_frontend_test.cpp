// The Win32 front end of the protocol code on the real main window: frames dispatched on a
// second thread fill the real contact list, and the sign-on's end changes the status line,
// the tray icon and the "&Add User" item. The program's calls to the shell's notification
// icon come to a recorder here instead, so the test can see which icon was shown.
#include <windows.h>
#include <commctrl.h>
#include <shellapi.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/session_frontend.h"
#include "dialogs/authorization_ids.h"
#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "tests/native/protocol_fakes.h"
#include "tests/win32/box_watcher.h"
#include "tests/win32/thread_pump.h"
#include "ui/contact_list.h"
#include "ui/tray_icon.h"
#include "ui/window_state.h"

namespace {

// Each call with the thread it came on and the StatusMode at that moment.
struct NotifyCall {
  DWORD message;
  HICON icon;
  DWORD thread;
  int statusMode;
};
std::vector<NotifyCall> g_notifyCalls;

BOOL WINAPI RecordNotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
  g_notifyCalls.push_back({message, data->hIcon, GetCurrentThreadId(), g_protocol.StatusMode});
  return TRUE;
}

}  // namespace

// Takes the place of shell32's entry, so the program's tray code calls the recorder.
extern "C" {
BOOL(WINAPI* g_notifyIconEntry)
(DWORD, PNOTIFYICONDATAA) __asm__("__imp__Shell_NotifyIconA@8") = RecordNotifyIcon;
}

namespace {

struct SessionRun {
  std::vector<ByteVector> frames;
  RecordingSink sink;
  Settings settings{};
};

DWORD WINAPI DispatchOnSessionThread(void* parameter) {
  auto* run = static_cast<SessionRun*>(parameter);
  std::strcpy(run->settings.OwnUinText, "123456789");
  SessionFrontend frontend(g_windows.mainWindow);
  ProtocolContext context{run->sink, frontend, run->settings, g_protocol};
  for (const ByteVector& frame : run->frames) DispatchSnac(context, frame.data(), frame.size());
  return 0;
}

void RunOnSessionThread(SessionRun& run) { ASSERT_TRUE(RunOnSecondThread(DispatchOnSessionThread, &run)); }

// One main window for the whole suite: hiding a window waits for the X server under Wine.
class SessionFrontendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_windows.instance = GetModuleHandleA(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = g_windows.instance;
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassA(&windowClass);
    g_windows.mainWindow =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMainWindowClass, "Tovi", WS_OVERLAPPEDWINDOW, 100,
                        100, 125, 300, nullptr, nullptr, g_windows.instance, nullptr);
    ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
    PumpUntilEnded(nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(g_windows.mainWindow);
    g_windows.mainWindow = nullptr;
    PumpUntilEnded(nullptr);
  }

  static std::string StatusLine() {
    char text[32] = {};
    GetWindowTextA(g_windows.statusLine, text, sizeof text);
    return text;
  }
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
    const int count = int(SendMessageA(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[64] = {};
      LVITEMA item = {};
      item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM;
      item.iItem = i;
      item.pszText = text;
      item.cchTextMax = sizeof text;
      SendMessageA(g_windows.contactList, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
      const auto* entry = reinterpret_cast<const ContactEntry*>(item.lParam);
      rows.push_back({item.pszText, item.iImage, entry ? entry->uin : 0});
    }
    return rows;
  }
};

// As the receive loop hands them on: each block's frames, then the end of the block (the last
// one, with `stopLast`, as it ends when the user went offline meanwhile).
struct BlockRun {
  std::vector<std::vector<ByteVector>> blocks;
  bool stopLast = false;
};

DWORD WINAPI DispatchBlocksOnSessionThread(void* parameter) {
  auto* run = static_cast<BlockRun*>(parameter);
  for (size_t b = 0; b < run->blocks.size(); ++b) {
    for (const ByteVector& frame : run->blocks[b])
      DispatchSessionFrame(g_windows.mainWindow, frame.data(), frame.size());
    EndSessionBlock(g_windows.mainWindow, run->stopLast && b + 1 == run->blocks.size());
  }
  return 0;
}

void RunBlocksOnSessionThread(BlockRun& run) {
  ASSERT_TRUE(RunOnSecondThread(DispatchBlocksOnSessionThread, &run));
}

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
  run.frames = {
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
  };
  const size_t callsBefore = g_notifyCalls.size();
  RunOnSessionThread(run);

  EXPECT_EQ(Rows(), (std::vector<Row>{{"33333", kImageAway, 33333},
                                      {"Am\xE9lie", kImageOnline, 22222},
                                      {"Zed", kImageOffline, 11111}}));
  EXPECT_EQ(g_protocol.StatusMode, kOnline);
  EXPECT_EQ(StatusLine(), "ONLINE");
  EXPECT_FALSE(AddUserGrayed());
  // The tray turned online once, on the window's own thread, together with StatusMode: a
  // status command of the user's comes wholly before or wholly after it.
  ASSERT_EQ(g_notifyCalls.size(), callsBefore + 1);
  const NotifyCall& call = g_notifyCalls.back();
  EXPECT_EQ(call.message, DWORD(NIM_MODIFY));
  EXPECT_EQ(call.icon, online);
  EXPECT_EQ(call.thread, GetWindowThreadProcessId(g_windows.mainWindow, nullptr));
  EXPECT_EQ(call.statusMode, kOnline);
  // Step 1's two frames, the roster check, and the six that complete the sign-on, once.
  EXPECT_EQ(run.sink.frames.size(), 9u);
  ClearContactList();
  g_protocol.StatusMode = kOffline;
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
                                     .Be32(0));
  BlockRun run;
  run.blocks = {{roster, Presence("20", 0x0011)}};
  RunBlocksOnSessionThread(run);
  EXPECT_EQ(Rows(),
            (std::vector<Row>{{"20", kImageAway, 20}, {"Bob", kImageAway, 20}, {"Al", kImageOffline, 10}}));

  run.blocks = {{Presence("10", 0x0000)}, {Offline("20")}};
  RunBlocksOnSessionThread(run);
  EXPECT_EQ(Rows(), (std::vector<Row>{
                        {"Al", kImageOnline, 10}, {"20", kImageOffline, 20}, {"Bob", kImageOffline, 20}}));
  ClearContactList();
}

// A pending addition asks the list when its reply comes, after the rows the block has added
// before it: a contact already there is not added a second time.
TEST_F(SessionFrontendTest, APendingAdditionOfAListedContactAddsNoSecondRow) {
  ASSERT_TRUE(g_windows.mainWindow);
  const ByteVector reply = MetaReply(
      0x07DA, Bytes().Le16(0x0104).U8(0x0A).DirString("Al").DirString("").DirString("").DirString(""));
  g_protocol.ShortInfoTarget = 10;
  BlockRun run;
  run.blocks = {{Roster({"10"}), reply}};
  RunBlocksOnSessionThread(run);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"10", kImageOffline, 10}}));
  EXPECT_EQ(g_protocol.ShortInfoTarget, 0u);
  ClearContactList();
}

// Explorer starting again has lost every icon: the program adds its own back as it was.
TEST_F(SessionFrontendTest, ANewTaskBarGetsTheTrayIconBackWithItsPicture) {
  ASSERT_TRUE(g_windows.mainWindow);
  SetTrayIcon(IDI_TOVI_AWAY);
  const size_t callsBefore = g_notifyCalls.size();
  SendMessageA(g_windows.mainWindow, RegisterWindowMessageA("TaskbarCreated"), 0, 0);
  ASSERT_EQ(g_notifyCalls.size(), callsBefore + 1);
  EXPECT_EQ(g_notifyCalls.back().message, DWORD(NIM_ADD));
  EXPECT_EQ(g_notifyCalls.back().icon, LoadIconA(g_windows.instance, MAKEINTRESOURCEA(IDI_TOVI_AWAY)));
  SetTrayIcon(IDI_TOVI_OFFLINE);
}

TEST_F(SessionFrontendTest, BlocksFromTheReceiveLoopLandAsTheirFramesAskedAndAStoppedBlockIsDropped) {
  ASSERT_TRUE(g_windows.mainWindow);
  BlockRun run;
  run.blocks = {
      {Roster({"50", "40", "30", "20", "10"}), Presence("30", 0x0000), Presence("50", 0x0001)},
      {Presence("20", 0x0005), Offline("30"), Presence("10", 0x0000), Presence("99", 0x0000)},
      {Presence("40", 0x0000), Offline("10")},  // the session was stopped meanwhile
  };
  run.stopLast = true;
  RunBlocksOnSessionThread(run);
  EXPECT_EQ(Rows(), (std::vector<Row>{{"10", kImageOnline, 10},
                                      {"20", kImageNotAvailable, 20},
                                      {"50", kImageAway, 50},
                                      {"30", kImageOffline, 30},
                                      {"40", kImageOffline, 40}}));
  ClearContactList();
}

// A hand-off that is not a list change comes after the list changes held before it: the
// details fields are written while the presence notice before them already shows.
std::vector<std::vector<int>> g_picturesAtEachField;
WNDPROC g_editProc;
LRESULT CALLBACK RecordPicturesAtField(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_SETTEXT) {
    std::vector<int> pictures;
    for (int row = 0; row < int(SendMessageA(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)); ++row) {
      int image = -1;
      ReadContactRow(row, nullptr, 0, &image, nullptr);
      pictures.push_back(image);
    }
    g_picturesAtEachField.push_back(pictures);
  }
  return CallWindowProcA(g_editProc, window, message, wParam, lParam);
}

TEST_F(SessionFrontendTest, HeldListChangesReachTheListBeforeALaterHandOff) {
  ASSERT_TRUE(g_windows.mainWindow);
  HWND details = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                 g_windows.instance, nullptr);
  HWND nickname = CreateWindowExA(0, "EDIT", "", WS_CHILD, 0, 0, 50, 20, details,
                                  reinterpret_cast<HMENU>(INT_PTR(1020)), g_windows.instance, nullptr);
  g_editProc = WNDPROC(SetWindowLongPtrA(nickname, GWLP_WNDPROC, LONG_PTR(RecordPicturesAtField)));
  g_windows.currentDetailsWindow = details;
  g_protocol.ShortInfoTarget = 0;
  g_picturesAtEachField.clear();

  const ByteVector fields =
      Bytes().DirString("Al").DirString("Alan").DirString("Smith").DirString("al@x.org");
  BlockRun run;
  run.blocks = {{Roster({"11", "22"})},
                {Presence("22", 0x0001), MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x0A).Raw(fields))}};
  RunBlocksOnSessionThread(run);
  EXPECT_EQ(g_picturesAtEachField, (std::vector<std::vector<int>>{{kImageAway, kImageOffline}}));

  g_windows.currentDetailsWindow = nullptr;
  DestroyWindow(details);
  ClearContactList();
}

TEST_F(SessionFrontendTest, DirectoryRepliesFillTheSearchListAndTheDetailsFields) {
  ASSERT_TRUE(g_windows.mainWindow);
  // A report list with the Find/Add window's six columns, and a window holding the details
  // window's four edits and its Uin static.
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, nullptr, WS_CHILD | LVS_REPORT, 0, 0, 300, 100,
                              g_windows.mainWindow, nullptr, g_windows.instance, nullptr);
  for (int i = 0; i < 6; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 40;
    SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  HWND details = CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr,
                                 g_windows.instance, nullptr);
  for (int id : {1016, 1019, 1020, 1021, 1022})
    CreateWindowExA(0, "EDIT", "-", WS_CHILD, 0, 0, 50, 20, details, reinterpret_cast<HMENU>(INT_PTR(id)),
                    g_windows.instance, nullptr);
  g_windows.searchResultList = list;
  g_windows.currentDetailsWindow = details;
  g_protocol.ShortInfoTarget = 0;

  const ByteVector fields =
      Bytes().DirString("Al").DirString("Alan").DirString("Smith").DirString("al@x.org");
  SessionRun run;
  run.frames = {
      MetaReply(0x07DA, Bytes().Le16(0x01A4).U8(0x0A).Le16(40).Le32(7654321).Raw(fields)),
      MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x0A).Raw(fields)),
  };
  RunOnSessionThread(run);

  ASSERT_EQ(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0), 1);
  std::vector<std::string> columns;
  for (int i = 0; i < 6; ++i) {
    char text[64] = {};
    LVITEMA item = {};
    item.iSubItem = i;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
    columns.push_back(text);
  }
  EXPECT_EQ(columns, (std::vector<std::string>{"7654321", "Al", "Alan", "Smith", "al@x.org", ""}));
  LVITEMA row = {};
  row.mask = LVIF_PARAM;
  SendMessageA(list, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&row));
  EXPECT_EQ(row.lParam, LPARAM(7654321));

  std::vector<std::string> texts;
  for (int id : {1016, 1019, 1020, 1021, 1022}) {
    char text[64] = {};
    GetDlgItemTextA(details, id, text, sizeof text);
    texts.push_back(text);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"-", "al@x.org", "Al", "Alan", "Smith"}));

  g_windows.searchResultList = nullptr;
  g_windows.currentDetailsWindow = nullptr;
  DestroyWindow(details);
  DestroyWindow(list);
}

// The boxes and the dialog a frame asks for never hold the session thread: it goes on at once
// (without this thread serving it), and the user-interface thread shows them afterwards, with
// their texts, titles and owners.
TEST_F(SessionFrontendTest, BoxesAndTheRequestDialogOpenWithoutHoldingTheSessionThread) {
  ASSERT_TRUE(g_windows.mainWindow);
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, nullptr, WS_CHILD | LVS_REPORT, 0, 0, 300, 100,
                              g_windows.mainWindow, nullptr, g_windows.instance, nullptr);
  g_windows.searchResultList = list;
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
  run.frames = {
      request,
      Snac(0x0013, 0x001C, Bytes().ByteCounted("87654321")),
      MetaReply(0x07DA, Bytes().Le16(0x01AE).U8(0x32)),
  };
  HANDLE thread = CreateThread(nullptr, 0, DispatchOnSessionThread, &run, 0, nullptr);
  ASSERT_TRUE(thread);
  EXPECT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0) << "the session thread waited for a box";
  BoxWatcher errors("Tovi - Error"), notices("Tovi"), requests("Authorization Request", IDC_AUTH_CLOSE);
  PumpUntilEnded(thread);
  CloseHandle(thread);
  const auto all = [&] {
    PumpUntilEnded(nullptr);
    return !errors.Texts().empty() && !notices.Texts().empty() && !requests.Owners().empty();
  };
  for (int i = 0; i < 400 && !all(); ++i) Sleep(10);
  EXPECT_EQ(errors.Texts(), std::vector<std::string>{"No User(s) Were Found."});
  // Owned by the search list's window, as a box on the list is.
  EXPECT_EQ(errors.Owners(), std::vector<HWND>{GetAncestor(list, GA_ROOT)});
  ASSERT_EQ(notices.Texts().size(), 1u);
  EXPECT_NE(notices.Texts()[0].find("87654321"), std::string::npos) << notices.Texts()[0];
  EXPECT_EQ(notices.Owners(), std::vector<HWND>{g_windows.mainWindow});
  EXPECT_EQ(requests.Owners(), std::vector<HWND>{g_windows.mainWindow});
  g_windows.searchResultList = nullptr;
  DestroyWindow(list);
}

}  // namespace
