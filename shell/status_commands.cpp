// Status and connection commands: the local presence (StatusMode), the status frame that
// announces it, starting and ending the session, and the windows these commands open.
#include "shell/status_commands.h"

#include <shellapi.h>

#include "dialogs/about.h"
#include "dialogs/find_add.h"
#include "dialogs/options.h"
#include "handlers/protocol_state.h"
#include "handlers/senders.h"
#include "resources/resource_ids.h"
#include "shell/contact_list.h"
#include "shell/session_frontend.h"
#include "shell/status_frame.h"
#include "shell/tray_icon.h"
#include "transport/session.h"

namespace {

// Chosen when the program is built (shell/CMakeLists.txt); nothing at run time changes it.
// Empty while the program has no web site.
constexpr char kHomePage[] = TOVI_HOME_PAGE;

void OpenHomePage(HWND mainWindow) {
  if (kHomePage[0] == '\0') {
    MessageBoxA(mainWindow, "Tovi has no web site yet.", "Tovi", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShellExecuteA(nullptr, nullptr, kHomePage, nullptr, nullptr, SW_SHOWNORMAL);
}

void RefreshStatus(HWND mainWindow) { PostMessageA(mainWindow, WM_SIZE, 0, 0); }

void AnnounceStatus(HWND mainWindow, uint16_t code, StatusModeValue mode, int icon) {
  uint8_t frame[kStatusFrameSize];
  BuildStatusFrame(frame, code);
  StampAndSend(SessionSink(), frame, sizeof frame); // a failed send changes nothing below
  g_protocol.StatusMode = mode;
  RefreshStatus(mainWindow);
  SetTrayIcon(icon);
}

void ChangeStatus(HWND mainWindow, uint16_t code, StatusModeValue mode, int icon) {
  if (g_protocol.StatusMode == kOffline) {
    MessageBoxA(mainWindow, "Please login before changing status.", "Tovi - Error", MB_OK | MB_ICONERROR);
    return;
  }
  AnnounceStatus(mainWindow, code, mode, icon);
}

void GoOnline(HWND mainWindow) {
  if (g_protocol.StatusMode != kOffline) {
    AnnounceStatus(mainWindow, kStatusCodeOnline, kOnline, IDI_TOVI_ONLINE);
    return;
  }
  // A session still signing on keeps going; a second would share its state.
  if (SessionCurrent()) return;
  ClearContactList();
  StartSession(mainWindow, DispatchSessionFrame, EndSessionBlock);
}

void ShowOffline(HWND mainWindow) {
  EnableMenuItem(GetMenu(mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_GRAYED);
  ClearContactList();
  SetTrayIcon(IDI_TOVI_OFFLINE);
  g_protocol.StatusMode = kOffline;
  RefreshStatus(mainWindow);
}

void GoOffline(HWND mainWindow) {
  StopSession(); // first, so nothing of the session lands after the list is emptied
  ShowOffline(mainWindow);
}

} // namespace

void RunStatusCommand(HWND mainWindow, int id) {
  switch (id) {
    case IDM_ONLINE: GoOnline(mainWindow); break;
    case IDM_OFFLINE: GoOffline(mainWindow); break;
    case IDM_AWAY: ChangeStatus(mainWindow, kStatusCodeAway, kAway, IDI_TOVI_AWAY); break;
    case IDM_NA: ChangeStatus(mainWindow, kStatusCodeNotAvailable, kNotAvailable, IDI_TOVI_NA); break;
    case IDM_INVISIBLE: ChangeStatus(mainWindow, kStatusCodeInvisible, kInvisible, IDI_TOVI_INVISIBLE); break;
    case IDM_OPTIONS: ShowOptionsDialog(mainWindow); break;
    case IDM_ADD_USER: OpenFindAddWindow(); break;
    case IDM_ABOUT: ShowAboutBox(mainWindow); break;
    case IDM_WEBSITE: OpenHomePage(mainWindow); break;
    default: break;
  }
}

void OnSessionEnded(HWND mainWindow) {
  if (!SessionCurrent()) ShowOffline(mainWindow);
}
