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

#include "handlers/protocol_state.h"
#include "resources/resource_ids.h"
#include "shell/contact_list.h"
#include "shell/main_window.h"
#include "shell/session_frontend.h"
#include "shell/ui_state.h"
#include "tests/native/protocol_fakes.h"

namespace {

struct NotifyCall {
  DWORD message;
  HICON icon;
};
std::vector<NotifyCall> g_notifyCalls;

BOOL WINAPI RecordNotifyIcon(DWORD message, PNOTIFYICONDATAA data) {
  g_notifyCalls.push_back({message, data->hIcon});
  return TRUE;
}

}  // namespace

// Takes the place of shell32's entry, so the program's tray code calls the recorder.
extern "C" {
BOOL(WINAPI* g_notifyIconEntry)
(DWORD, PNOTIFYICONDATAA) __asm__("__imp__Shell_NotifyIconA@8") = RecordNotifyIcon;
}

namespace {

void PumpUntil(HANDLE thread) {
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!thread) return;
    if (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0) {
      thread = nullptr;  // one last pass for what was posted meanwhile
    }
  }
}

struct SessionRun {
  std::vector<ByteVector> frames;
  RecordingSink sink;
  Settings settings{};
};

DWORD WINAPI DispatchOnSessionThread(void* parameter) {
  auto* run = static_cast<SessionRun*>(parameter);
  std::strcpy(run->settings.OwnUinText, "123456789");
  SessionFrontend frontend(g_mainWindow);
  ProtocolContext context{run->sink, frontend, run->settings, g_protocol};
  for (const ByteVector& frame : run->frames) DispatchSnac(context, frame.data(), frame.size());
  return 0;
}

void RunOnSessionThread(SessionRun& run) {
  HANDLE thread = CreateThread(nullptr, 0, DispatchOnSessionThread, &run, 0, nullptr);
  ASSERT_TRUE(thread);
  PumpUntil(thread);
  CloseHandle(thread);
}

// One main window for the whole suite: hiding a window waits for the X server under Wine.
class SessionFrontendTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_instance = GetModuleHandleA(nullptr);
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSA windowClass = {};
    windowClass.lpfnWndProc = MainWindowProc;
    windowClass.hInstance = g_instance;
    windowClass.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
    windowClass.lpszClassName = kMainWindowClass;
    RegisterClassA(&windowClass);
    g_mainWindow =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMainWindowClass, "Tovi", WS_OVERLAPPEDWINDOW, 100,
                        100, 125, 300, nullptr, nullptr, g_instance, nullptr);
    ShowWindow(g_mainWindow, SW_SHOWNORMAL);
    PumpUntil(nullptr);
  }
  static void TearDownTestSuite() {
    DestroyWindow(g_mainWindow);
    g_mainWindow = nullptr;
    PumpUntil(nullptr);
  }

  static std::string StatusLine() {
    char text[32] = {};
    GetWindowTextA(g_statusLine, text, sizeof text);
    return text;
  }
  static bool AddUserGrayed() {
    return GetMenuState(GetMenu(g_mainWindow), IDM_ADD_USER, MF_BYCOMMAND) & MF_GRAYED;
  }
  struct Row {
    std::string text;
    int image;
    uint32_t uin;
    bool operator==(const Row&) const = default;
  };
  static std::vector<Row> Rows() {
    std::vector<Row> rows;
    const int count = int(SendMessageA(g_contactList, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
      char text[64];
      int image = -1;
      ContactEntry* entry = nullptr;
      ReadContactRow(i, text, sizeof text, &image, &entry);
      rows.push_back({text, image, entry ? entry->uin : 0});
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

TEST_F(SessionFrontendTest, ASignOnFromTheSessionThreadFillsTheListAndGoesOnline) {
  ASSERT_TRUE(g_mainWindow);
  ASSERT_EQ(StatusLine(), "OFFLINE");
  ASSERT_TRUE(AddUserGrayed());
  const HICON offline = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_TOVI_OFFLINE));
  const HICON online = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_TOVI_ONLINE));
  ASSERT_FALSE(g_notifyCalls.empty());
  ASSERT_EQ(g_notifyCalls.back().icon, offline);

  SessionRun run;
  run.frames = {
      Snac(0x0001, 0x0003, Hex("00 01 00 13")),
      Snac(0x0001, 0x0018, Hex("00 01 00 04")),
      Snac(0x0013, 0x0006,
           Bytes()
               .U8(0)
               .Be16(4)
               .Raw(Bytes().Be16(0).Be16(5).Be16(0).Be16(1).Be16(0))  // the group
               .Raw(Buddy("11111", 1, Bytes().Tlv(0x0131, ByteVector{'Z', 'e', 'd'})))
               .Raw(Buddy("22222", 2, Bytes().Tlv(0x0131, Hex("41 6D C3 A9 6C 69 65"))))  // Amélie
               .Raw(Buddy("33333", 3, {}))
               .Be32(0)),
      Presence("22222", 0x0000),
      Presence("33333", 0x0001),
  };
  RunOnSessionThread(run);

  EXPECT_EQ(Rows(), (std::vector<Row>{{"33333", kImageAway, 33333},
                                      {"Am\xE9lie", kImageOnline, 22222},
                                      {"Zed", kImageOffline, 11111}}));
  EXPECT_EQ(g_protocol.StatusMode, kOnline);
  EXPECT_EQ(StatusLine(), "ONLINE");
  EXPECT_FALSE(AddUserGrayed());
  ASSERT_FALSE(g_notifyCalls.empty());
  EXPECT_EQ(g_notifyCalls.back().message, DWORD(NIM_MODIFY));
  EXPECT_EQ(g_notifyCalls.back().icon, online);
  EXPECT_EQ(run.sink.frames.size(), 8u);
  ClearContactList();
}

TEST_F(SessionFrontendTest, DirectoryRepliesFillTheSearchListAndTheDetailsFields) {
  ASSERT_TRUE(g_mainWindow);
  // A report list with the Find/Add window's six columns, and a window holding the details
  // window's four edits and its Uin static.
  HWND list = CreateWindowExA(0, WC_LISTVIEWA, nullptr, WS_CHILD | LVS_REPORT, 0, 0, 300, 100, g_mainWindow,
                              nullptr, g_instance, nullptr);
  for (int i = 0; i < 6; ++i) {
    LVCOLUMNA column = {};
    column.mask = LVCF_WIDTH;
    column.cx = 40;
    SendMessageA(list, LVM_INSERTCOLUMNA, WPARAM(i), reinterpret_cast<LPARAM>(&column));
  }
  HWND details =
      CreateWindowExA(0, "STATIC", "", WS_POPUP, 0, 0, 200, 200, nullptr, nullptr, g_instance, nullptr);
  for (int id : {1016, 1019, 1020, 1021, 1022})
    CreateWindowExA(0, "EDIT", "-", WS_CHILD, 0, 0, 50, 20, details, reinterpret_cast<HMENU>(INT_PTR(id)),
                    g_instance, nullptr);
  g_searchResultList = list;
  g_currentDetailsWindow = details;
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

  g_searchResultList = nullptr;
  g_currentDetailsWindow = nullptr;
  DestroyWindow(details);
  DestroyWindow(list);
}

}  // namespace
