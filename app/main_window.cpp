// The main window's procedure: creation of its children, menus and tray icon, layout, hiding
// to the tray, popup menus, position saving and shutdown.
#include "app/main_window.h"

#include <commctrl.h>

#include <cstdint>

#include "protocol/protocol_state.h"
#include "resources/resource_ids.h"
#include "app/commands.h"
#include "app/contact_commands.h"
#include "ui/contact_list.h"
#include "app/session_frontend.h"
#include "ui/settings_store.h"
#include "app/status_commands.h"
#include "ui/ui_state.h"

HWND g_mainWindow;
HWND g_statusLine;
HMENU g_trayMenu;
HMENU g_statusMenu;
HMENU g_contactMenu;
HMENU g_messageEditMenu;
HMENU g_historyCopyMenu;

namespace {

HIMAGELIST g_contactImages;
HFONT g_statusFont;
// What the shell broadcasts when the task bar is created (again); 0 until the window exists.
UINT g_taskbarCreated;

// The request RunOnUiThread leaves for the user-interface thread while its caller waits.
struct UiRequest {
  CRITICAL_SECTION lock;  // one waiting caller at a time
  void (*work)(void*);
  void* context;
  UiRequest() : work(nullptr), context(nullptr) { InitializeCriticalSection(&lock); }
} g_uiRequest;

struct MenuItem {
  const char* text;  // null for a separator
  UINT id;
};

constexpr MenuItem kStatusItems[] = {
    {"Online", IDM_ONLINE}, {"Away", IDM_AWAY}, {"NA", IDM_NA}, {"Invisible", IDM_INVISIBLE}, {"Offline", IDM_OFFLINE}};
constexpr MenuItem kTrayItems[] = {{nullptr, 0}, {"Hide/Show", IDM_HIDE_SHOW}, {"Exit Program", IDM_EXIT}};
constexpr MenuItem kContactItems[] = {
    {"Send Message", IDM_SEND_MESSAGE}, {"View User Details", IDM_USER_DETAILS}, {"Delete User", IDM_DELETE_USER}};
constexpr MenuItem kMessageEditItems[] = {{"Cut", IDM_EDIT_CUT},       {"Copy", IDM_EDIT_COPY},
                                          {"Paste", IDM_EDIT_PASTE},   {"Delete", IDM_EDIT_DELETE},
                                          {nullptr, 0},                {"Select All", IDM_EDIT_SELECT_ALL}};
constexpr MenuItem kHistoryCopyItems[] = {{"Copy", IDM_HISTORY_COPY}, {"Select All", IDM_HISTORY_SELECT_ALL}};

template <size_t N>
HMENU Fill(HMENU menu, const MenuItem (&items)[N]) {
  for (const MenuItem& item : items) {
    if (item.text)
      AppendMenuA(menu, MF_STRING, item.id, item.text);
    else
      AppendMenuA(menu, MF_SEPARATOR, 0, nullptr);
  }
  return menu;
}

void CreatePopupMenus() {
  HMENU statusSubmenu = CreatePopupMenu();
  g_trayMenu = CreatePopupMenu();
  AppendMenuA(g_trayMenu, MF_POPUP, reinterpret_cast<UINT_PTR>(statusSubmenu), "My Status");
  Fill(g_trayMenu, kTrayItems);
  Fill(statusSubmenu, kStatusItems);
  g_statusMenu = Fill(CreatePopupMenu(), kStatusItems);
  g_contactMenu = Fill(CreatePopupMenu(), kContactItems);
  g_messageEditMenu = Fill(CreatePopupMenu(), kMessageEditItems);
  g_historyCopyMenu = Fill(CreatePopupMenu(), kHistoryCopyItems);
}

HWND CreateChild(HWND parent, const char* className, DWORD style) {
  return CreateWindowExA(0, className, nullptr, style, 0, 0, 0, 0, parent, nullptr, g_instance, nullptr);
}

void Create(HWND window) {
  // One column without a header, as wide as the list (LayOut): the rows stand one under the
  // other, picture then name, and the list scrolls down only. In small-icon view Wine makes
  // every row at least 128 pixels wide, more than the window's first-run width, so the list
  // scrolled sideways and cut the pictures off.
  g_contactList = CreateChild(window, WC_LISTVIEWA,
                              WS_CHILD | WS_VISIBLE | LVS_REPORT | LVS_NOCOLUMNHEADER | LVS_SORTDESCENDING);
  LVCOLUMNA column = {};
  column.mask = LVCF_WIDTH;
  SendMessageA(g_contactList, LVM_INSERTCOLUMNA, 0, reinterpret_cast<LPARAM>(&column));
  g_statusLine = CreateChild(window, "STATIC", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE | SS_CENTER);
  g_statusFont = CreateFontA(14, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "MS Sans Serif");
  SendMessageA(g_statusLine, WM_SETFONT, reinterpret_cast<WPARAM>(g_statusFont), 0);

  g_protocol.StatusMode = kOffline;
  g_currentDetailsWindow = nullptr;

  // In resource-id order, so a row's image index is its icon's id - 16.
  g_contactImages = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, 5, 5);
  for (int id = IDI_TOVI_INVISIBLE; id <= IDI_TOVI_NA; ++id) {
    HICON icon = LoadIconA(g_instance, MAKEINTRESOURCEA(id));
    ImageList_AddIcon(g_contactImages, icon);
    DestroyIcon(icon);
  }
  PostMessageA(g_contactList, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(g_contactImages));

  CreatePopupMenus();
  g_taskbarCreated = RegisterWindowMessageA("TaskbarCreated");
  AddTrayIcon(window);
}

const char* StatusText(int mode) {
  switch (mode) {
    case kOnline: return "ONLINE";
    case kAway: return "AWAY";
    case kNotAvailable: return "NA";
    case kInvisible: return "INVISIBLE";
    default: return "OFFLINE";
  }
}

void HideToTray(HWND window) {
  ShowWindow(window, SW_HIDE);
  ShowWindow(window, SW_MINIMIZE);
}

void LayOut(HWND window, WPARAM sizeType) {
  RECT client;
  GetClientRect(window, &client);
  const int width = client.right, height = client.bottom;
  // The strip is 20 high but starts 18 above the bottom: its lower frame edge stays out of view.
  MoveWindow(g_contactList, 0, 0, width - 1, height - 18, TRUE);
  // Room is left for the vertical bar, so the column fits whether a long list shows it or not.
  const int column = width - 1 - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageA(g_contactList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(column > 0 ? column : 0, 0));
  MoveWindow(g_statusLine, 0, height - 18, width, 20, TRUE);
  SendMessageA(g_statusLine, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(StatusText(g_protocol.StatusMode)));
  if (sizeType == SIZE_MINIMIZED) {
    ShowWindow(window, SW_HIDE);
    AddTrayIcon(window);
  }
}

// Hiding, minimising and restoring come flagged as hidden or frame-changed, and x = 0 is
// what a window pushed against the screen edge by the system gets; none of those is a place
// the user chose.
void SavePosition(const WINDOWPOS& position) {
  if ((position.flags & (SWP_HIDEWINDOW | SWP_FRAMECHANGED)) || position.x == 0) return;
  HKEY key = OpenSettingsKey(KEY_WRITE, nullptr);
  if (!key) return;
  const int32_t place[4] = {position.x, position.y, position.cx, position.cy};
  WriteWindowPosition(key, place);
  RegCloseKey(key);
}

void TrackAtCursor(HWND window, HMENU menu, UINT flags, bool toForeground) {
  POINT cursor;
  GetCursorPos(&cursor);
  if (toForeground) SetForegroundWindow(window);
  TrackPopupMenu(menu, flags, cursor.x, cursor.y, 0, window, nullptr);
}

void OnTrayNotify(HWND window, WPARAM iconId, LPARAM mouseMessage) {
  if (iconId != 0) return;
  if (mouseMessage == WM_RBUTTONDOWN) {
    TrackAtCursor(window, g_trayMenu, TPM_RIGHTALIGN, true);
    // Lets the menu close when the user clicks elsewhere.
    PostMessageA(window, WM_NULL, 0, 0);
  } else if (mouseMessage == WM_LBUTTONDBLCLK) {
    SendMessageA(window, WM_COMMAND, IDM_HIDE_SHOW, 0);
  }
}

LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the contact list sends notifications.
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case NM_DBLCLK:
      // Only a double click on a row opens its conversation; empty space is no contact.
      if (reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem >= 0) RunCommand(window, IDM_SEND_MESSAGE, 0);
      return 0;
    case NM_RCLICK: TrackAtCursor(window, g_contactMenu, 0, false); return 0;
    // Both forms: the picture's fields stand at the same places in each.
    case LVN_GETDISPINFOA: case LVN_GETDISPINFOW:
      FillContactPicture(reinterpret_cast<NMLVDISPINFOA*>(lParam));
      return 0;
    default: return DefWindowProcA(window, WM_NOTIFY, wParam, lParam);
  }
}

void RunPendingRequest() {
  void (*work)(void*) = g_uiRequest.work;
  g_uiRequest.work = nullptr;
  if (work) work(g_uiRequest.context);
}

}  // namespace

void RegisterToviWinClass() {
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = g_instance;
  windowClass.hIcon = LoadIconA(g_instance, MAKEINTRESOURCEA(IDI_TOVI_INVISIBLE));
  windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszMenuName = MAKEINTRESOURCEA(IDM_MAIN);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassA(&windowClass);
}

HWND CreateMainWindow(int x, int y, int width, int height) {
  // A tool window has no task-bar button; the tray icon stands for the program instead.
  return CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMainWindowClass, "Tovi", WS_OVERLAPPEDWINDOW, x, y,
                         width, height, nullptr, nullptr, g_instance, nullptr);
}

void RefreshStatusLine() { PostMessageA(g_mainWindow, WM_SIZE, 0, 0); }

void ToggleMainWindow(HWND window) {
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  GetWindowPlacement(window, &placement);
  if (placement.showCmd == SW_SHOWNORMAL)
    HideToTray(window);
  else if (placement.showCmd == SW_SHOWMINIMIZED)
    ShowWindow(window, SW_RESTORE);
}

void ShutDownMainWindow() {
  if (g_contactImages) {
    // Taken back from the list first: the control would otherwise release it again itself.
    if (IsWindow(g_contactList)) SendMessageA(g_contactList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(g_contactImages);
    g_contactImages = nullptr;
  }
  // The tray menu takes the status submenu hung under it along.
  for (HMENU* menu : {&g_trayMenu, &g_messageEditMenu, &g_historyCopyMenu, &g_statusMenu, &g_contactMenu}) {
    if (*menu) DestroyMenu(*menu);
    *menu = nullptr;
  }
  RemoveTrayIcon();
  if (g_statusFont) DeleteObject(g_statusFont);
  g_statusFont = nullptr;
  PostQuitMessage(0);
}

void RunOnUiThread(void (*work)(void* context), void* context) {
  HWND window = g_mainWindow;
  if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    work(context);
    return;
  }
  EnterCriticalSection(&g_uiRequest.lock);
  g_uiRequest.context = context;
  g_uiRequest.work = work;
  SendMessageA(window, UM_RUNONUITHREAD, 0, 0);
  g_uiRequest.work = nullptr;
  LeaveCriticalSection(&g_uiRequest.lock);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A shell that starts again (Explorer restarting) has no icons: without ours a window that
  // is hidden in the tray, with no task-bar button, could not be reached again.
  if (message == g_taskbarCreated && g_taskbarCreated != 0) {
    RestoreTrayIcon();
    return 0;
  }
  switch (message) {
    case WM_CREATE: Create(window); return 0;
    case WM_DESTROY: ShutDownMainWindow(); return 0;
    case WM_SIZE: LayOut(window, wParam); return 0;
    case WM_CLOSE: HideToTray(window); return 0;
    case WM_WINDOWPOSCHANGED:
      SavePosition(*reinterpret_cast<const WINDOWPOS*>(lParam));
      return DefWindowProcA(window, message, wParam, lParam);
    case WM_NOTIFY: return OnNotify(window, wParam, lParam);
    case WM_COMMAND: RunCommand(window, int(wParam), lParam); return 0;
    case WM_RBUTTONDOWN: TrackAtCursor(window, g_statusMenu, TPM_RIGHTALIGN, true); return 0;
    case UM_TRAYNOTIFY: OnTrayNotify(window, wParam, lParam); return 0;
    case UM_RUNONUITHREAD: RunPendingRequest(); return 0;
    case UM_SESSIONENDED: OnSessionEnded(window, wParam, lParam); return 0;
    case UM_SESSIONSIGNEDON: OnSessionSignedOn(window); return 0;
    case WM_TIMER: OnStatusTimer(window, wParam); return 0;
    case UM_SESSIONBOX: ShowSessionBox(); return 0;
    case UM_INCOMINGTEXT: case UM_AUTHREQUEST: case UM_AUTHREPLY:
      return HandleSessionNotice(window, message, wParam, lParam);
    default: return DefWindowProcA(window, message, wParam, lParam);
  }
}
