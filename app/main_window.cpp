// The main window's procedure: creation of its children, menus and tray icon, layout, hiding
// to the tray, popup menus, position saving and shutdown.
#include "app/main_window.h"

#include <commctrl.h>

#include <cstdint>
#include <initializer_list>

#include "app/commands.h"
#include "app/contact_commands.h"
#include "app/contact_rename.h"
#include "app/session_events.h"
#include "app/status_commands.h"
#include "app/status_table.h"
#include "net/session_events.h"
#include "platform/scoped.h"
#include "protocol/settings.h"
#include "protocol/status_picture.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/settings_store.h"
#include "ui/window_state.h"

namespace {

// The popup menus come from the resources, and the status items from the status table, so
// every label stands in one place.
void CreateMenus(HWND window) {
  HMENU popups = LoadMenuW(g_windows.instance, MAKEINTRESOURCEW(IDM_POPUPS));
  g_windows.popupMenus = popups;
  g_windows.trayMenu = GetSubMenu(popups, IDM_POPUP_TRAY);
  g_windows.contactMenu = GetSubMenu(popups, IDM_POPUP_CONTACT);
  g_windows.messageEditMenu = GetSubMenu(popups, IDM_POPUP_MESSAGE_EDIT);
  g_windows.historyCopyMenu = GetSubMenu(popups, IDM_POPUP_HISTORY_COPY);
  g_windows.userMenu = GetSubMenu(popups, IDM_POPUP_USER);

  HMENU trayStatus = CreatePopupMenu();
  FillStatusMenu(trayStatus);
  InsertMenuW(g_windows.trayMenu, 0, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(trayStatus),
              L"My Status");
  g_windows.statusMenu = CreatePopupMenu();
  FillStatusMenu(g_windows.statusMenu);
  if (HMENU bar = GetMenu(window)) {
    HMENU barStatus = CreatePopupMenu();
    FillStatusMenu(barStatus);
    AppendMenuW(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(barStatus), L"&Status");
    DrawMenuBar(window);
  }
}

HWND CreateChild(HWND parent, const wchar_t* className, DWORD style) {
  return CreateWindowExW(0, className, nullptr, style, 0, 0, 0, 0, parent, nullptr, g_windows.instance,
                         nullptr);
}

void Create(HWND window) {
  g_windows.contactList = CreateContactListControl(window);
  SetContactListView(g_settings.ShowGroups, g_settings.HideOffline);
  LOGFONTW font = {};
  HFONT listFont = reinterpret_cast<HFONT>(SendMessageW(g_windows.contactList, WM_GETFONT, 0, 0));
  if (GetObjectW(listFont ? listFont : GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font)) {
    font.lfWeight = FW_BOLD;
    g_windows.headerFont = CreateFontIndirectW(&font);
  }
  g_windows.statusLine =
      CreateChild(window, L"STATIC", WS_CHILD | WS_VISIBLE | SS_SUNKEN | SS_CENTERIMAGE | SS_CENTER);
  g_windows.statusFont = CreateFontW(14, 0, 0, 0, 0, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, L"MS Sans Serif");
  SendMessageW(g_windows.statusLine, WM_SETFONT, reinterpret_cast<WPARAM>(g_windows.statusFont), 0);

  // In resource-id order, so a row's image index is its icon's id - 16.
  g_windows.contactImages = ImageList_Create(16, 16, ILC_COLOR8 | ILC_MASK, kContactImageCount, 0);
  for (int id = IDI_TOVI_FIRST_CONTACT_IMAGE; id <= IDI_TOVI_LAST_CONTACT_IMAGE; ++id) {
    HICON icon = LoadIconW(g_windows.instance, MAKEINTRESOURCEW(id));
    ImageList_AddIcon(g_windows.contactImages, icon);
    DestroyIcon(icon);
  }
  PostMessageW(g_windows.contactList, LVM_SETIMAGELIST, LVSIL_SMALL,
               reinterpret_cast<LPARAM>(g_windows.contactImages));

  CreateMenus(window);
  g_windows.taskbarCreated = RegisterWindowMessageW(L"TaskbarCreated");
  CreateTrayIcon(window);
  SetStatus(Status::kOffline);
  SetSessionEventWindow(window);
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
  MoveWindow(g_windows.contactList, 0, 0, width - 1, height - 18, TRUE);
  // Room is left for the vertical bar, so the column fits whether a long list shows it or not.
  const int column = width - 1 - GetSystemMetrics(SM_CXVSCROLL);
  SendMessageW(g_windows.contactList, LVM_SETCOLUMNWIDTH, 0, MAKELPARAM(column > 0 ? column : 0, 0));
  MoveWindow(g_windows.statusLine, 0, height - 18, width, 20, TRUE);
  if (sizeType == SIZE_MINIMIZED) {
    ShowWindow(window, SW_HIDE);
    RestoreTrayIcon();  // as it stands: the icon and tip of the status the user is in
  }
}

// Hiding, minimising and restoring come flagged as hidden or frame-changed, and x = 0 is
// what a window pushed against the screen edge by the system gets; none of those is a place
// the user chose.
void SavePosition(const WINDOWPOS& position) {
  if ((position.flags & (SWP_HIDEWINDOW | SWP_FRAMECHANGED)) || position.x == 0) return;
  ScopedKey key(OpenSettingsKey(KEY_WRITE, nullptr));
  if (!key) return;
  const int32_t place[4] = {position.x, position.y, position.cx, position.cy};
  WriteWindowPosition(key.Get(), place);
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
    TrackAtCursor(window, g_windows.trayMenu, TPM_RIGHTALIGN, true);
    // Lets the menu close when the user clicks elsewhere.
    PostMessageW(window, WM_NULL, 0, 0);
  } else if (mouseMessage == WM_LBUTTONDBLCLK) {
    SendMessageW(window, WM_COMMAND, IDM_HIDE_SHOW, 0);
  }
}

// The line a click notification names.
int ClickedLine(LPARAM lParam) { return reinterpret_cast<const NMITEMACTIVATE*>(lParam)->iItem; }

// A click on a group's header folds or unfolds it; the second click of a double click is one
// more click there, never a conversation.
LRESULT OnNotify(HWND window, WPARAM wParam, LPARAM lParam) {
  // Only the contact list sends notifications.
  auto* info = reinterpret_cast<NMLVDISPINFOW*>(lParam);
  switch (reinterpret_cast<const NMHDR*>(lParam)->code) {
    case NM_CLICK: ToggleGroupOfLine(ClickedLine(lParam)); return 0;
    case NM_DBLCLK:
      // Only a double click on a contact opens its conversation; a header or empty space is none.
      if (!ToggleGroupOfLine(ClickedLine(lParam)) && ContactOfLine(ClickedLine(lParam)) >= 0)
        SendMessageToFocused(window);
      return 0;
    case NM_RCLICK:
      if (ContactOfLine(ClickedLine(lParam)) >= 0) TrackAtCursor(window, g_windows.contactMenu, 0, false);
      return 0;
    case LVN_KEYDOWN:
      if (reinterpret_cast<const NMLVKEYDOWN*>(lParam)->wVKey == VK_F2) RenameFocused(window);
      return 0;
    // A Unicode list asks its Unicode parent in the wide forms.
    case LVN_BEGINLABELEDITW: return MayBeginRename(info) ? FALSE : TRUE;
    case LVN_ENDLABELEDITW: EndRename(window, info); return FALSE;
    case LVN_GETDISPINFOW: FillContactLine(info); return 0;
    case NM_CUSTOMDRAW: return DrawContactLine(reinterpret_cast<const NMLVCUSTOMDRAW*>(lParam));
    case LVN_ODFINDITEMW: return FindContactLine(reinterpret_cast<const NMHDR*>(lParam));
    default: return DefWindowProcW(window, WM_NOTIFY, wParam, lParam);
  }
}

}  // namespace

void RegisterToviWinClass() {
  WNDCLASSW windowClass = {};
  windowClass.lpfnWndProc = MainWindowProc;
  windowClass.hInstance = g_windows.instance;
  windowClass.hIcon = LoadIconW(g_windows.instance, MAKEINTRESOURCEW(IDI_TOVI_INVISIBLE));
  windowClass.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  windowClass.lpszMenuName = MAKEINTRESOURCEW(IDM_MAIN);
  windowClass.lpszClassName = kMainWindowClass;
  RegisterClassW(&windowClass);
}

HWND CreateMainWindow(int x, int y, int width, int height) {
  // A tool window has no task-bar button; the tray icon stands for the program instead.
  return CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST, kMainWindowClass, L"Tovi", WS_OVERLAPPEDWINDOW, x,
                         y, width, height, nullptr, nullptr, g_windows.instance, nullptr);
}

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
  if (g_windows.contactImages) {
    // Taken back from the list first: the control would otherwise release it again itself.
    if (IsWindow(g_windows.contactList))
      SendMessageW(g_windows.contactList, LVM_SETIMAGELIST, LVSIL_SMALL, 0);
    ImageList_Destroy(g_windows.contactImages);
    g_windows.contactImages = nullptr;
  }
  // The popups' menu takes its popups along, the tray's status submenu among them.
  ForgetStatusMenus();
  for (HMENU* menu : {&g_windows.popupMenus, &g_windows.statusMenu}) {
    if (*menu) DestroyMenu(*menu);
    *menu = nullptr;
  }
  g_windows.trayMenu = g_windows.contactMenu = g_windows.messageEditMenu = g_windows.historyCopyMenu =
      g_windows.userMenu = nullptr;
  SetSessionEventWindow(nullptr);
  RemoveTrayIcon();
  for (HFONT* font : {&g_windows.statusFont, &g_windows.headerFont}) {
    if (*font) DeleteObject(*font);
    *font = nullptr;
  }
  PostQuitMessage(0);
}

LRESULT CALLBACK MainWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // A shell that starts again (Explorer restarting) has no icons: without ours a window that
  // is hidden in the tray, with no task-bar button, could not be reached again.
  if (message == g_windows.taskbarCreated && g_windows.taskbarCreated != 0) {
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
      return DefWindowProcW(window, message, wParam, lParam);
    case WM_NOTIFY: return OnNotify(window, wParam, lParam);
    case WM_COMMAND: RunCommand(window, int(wParam), lParam); return 0;
    case WM_RBUTTONDOWN: TrackAtCursor(window, g_windows.statusMenu, TPM_RIGHTALIGN, true); return 0;
    case UM_TRAYNOTIFY: OnTrayNotify(window, wParam, lParam); return 0;
    case UM_SESSIONEVENTS: OnSessionEvents(window); return 0;
    case UM_NEXTBOX: ShowNextNotice(); return 0;
    case WM_TIMER: OnStatusTimer(window, wParam); return 0;
    default: return DefWindowProcW(window, message, wParam, lParam);
  }
}
