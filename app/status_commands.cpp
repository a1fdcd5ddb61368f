// Status and connection commands: the local presence (StatusMode), the status frame that
// announces it, starting and ending the session, the windows these commands open, what the
// user is told when a session ends, and the reconnection after a session that drops.
#include "app/status_commands.h"

#include <shellapi.h>

#include "app/main_window.h"
#include "app/session_frontend.h"
#include "dialogs/about.h"
#include "dialogs/find_add.h"
#include "dialogs/options.h"
#include "net/connect.h"
#include "net/session.h"
#include "protocol/protocol_state.h"
#include "protocol/reconnect_rule.h"
#include "protocol/senders.h"
#include "protocol/status_frame.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/tray_icon.h"

namespace {

// Chosen when the program is built (shell/CMakeLists.txt); nothing at run time changes it.
// Empty while the program has no web site.
constexpr char kHomePage[] = TOVI_HOME_PAGE;
constexpr UINT_PTR kReconnectTimer = 1;
constexpr char kLoginErrorText[] =
    "Login error encountered. Check that both your uin and password are correct.";

// A reconnection: on from the drop of a session that was signed on until a sign-on, Offline,
// a refused Uin or password, or the goodbye of a second login elsewhere. UI thread only.
struct Reconnection {
  bool on;
  bool attemptByTimer;  // the session under way was started by the timer: it shows no boxes
  uint32_t failures;    // attempts failed since the drop
  uint32_t secondsLeft;
} g_reconnect;

void OpenHomePage(HWND mainWindow) {
  if (kHomePage[0] == '\0') {
    MessageBoxA(mainWindow, "Tovi has no web site yet.", "Tovi", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShellExecuteA(nullptr, nullptr, kHomePage, nullptr, nullptr, SW_SHOWNORMAL);
}

void AnnounceStatus(HWND mainWindow, int mode) {
  uint8_t frame[kStatusFrameSize];
  BuildStatusFrame(frame, StatusCodeOf(mode));
  StampAndSend(SessionSink(), frame, sizeof frame);  // a failed send changes nothing below
  g_protocol.StatusMode = mode;
  g_protocol.ChosenStatus = mode;
  RefreshStatusLine(mainWindow);
  SetTrayIcon(TrayIconOf(mode));
}

void StopReconnecting(HWND mainWindow) {
  KillTimer(mainWindow, kReconnectTimer);
  if (g_reconnect.on) SetTrayTip("Tovi");
  g_reconnect = {};
}

void ShowWait(uint32_t seconds) {
  char tip[kTrayTipSize];
  FormatReconnectTip(seconds, tip);
  SetTrayTip(tip);
}

void ScheduleAttempt(HWND mainWindow, uint32_t seconds) {
  g_reconnect.on = true;
  g_reconnect.secondsLeft = seconds;
  ShowWait(seconds);
  SetTimer(mainWindow, kReconnectTimer, 1000, nullptr);
}

// Starts a session unless one is under way (a second would share its state).
void StartAttempt(HWND mainWindow, bool byTimer) {
  if (SessionCurrent()) return;
  KillTimer(mainWindow, kReconnectTimer);
  ClearContactList();
  if (!StartSession(mainWindow, DispatchSessionFrame, EndSessionBlock)) return;
  g_reconnect.attemptByTimer = byTimer;
  if (g_reconnect.on) SetTrayTip("Tovi - reconnecting");
}

// Online, Away, NA or Invisible.
void ChooseStatus(HWND mainWindow, int mode) {
  if (g_protocol.StatusMode != kOffline) {
    AnnounceStatus(mainWindow, mode);
    return;
  }
  if (mode != kOnline && !g_reconnect.on) {
    ShowErrorBox(mainWindow, "Please login before changing status.");
    return;
  }
  // While a reconnection waits, choosing a status tries again at once, in that status.
  if (!SessionCurrent()) g_protocol.ChosenStatus = mode;
  StartAttempt(mainWindow, false);
}

void ShowOffline(HWND mainWindow) {
  EnableMenuItem(GetMenu(mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_GRAYED);
  ClearContactList();
  SetTrayIcon(IDI_TOVI_OFFLINE);
  g_protocol.StatusMode = kOffline;
  RefreshStatusLine(mainWindow);
}

void GoOffline(HWND mainWindow) {
  StopReconnecting(mainWindow);
  StopSession();  // first, so nothing of the session lands after the list is emptied
  ShowOffline(mainWindow);
}

// What the user is told about an attempt of theirs that ended.
void TellWhy(HWND mainWindow, WPARAM end) {
  switch (end) {
    case kEndBadHost: ShowErrorBox(mainWindow, "Bad host name!"); break;
    case kEndCannotConnect: ShowErrorBox(mainWindow, "Cannot connect to the server."); break;
    case kEndProxyFailed: ShowErrorBox(nullptr, "Cannot connect to Socks4 proxy!"); break;
    case kEndNoAnswer: ShowErrorBox(mainWindow, "The server did not answer."); break;
    case kEndServerClosed: ShowErrorBox(mainWindow, "The server ended the connection."); break;
    case kEndLoginRefused:
    case kEndLoginFailed: ShowErrorBox(mainWindow, kLoginErrorText); break;
    case kEndRateLimited:
      ShowErrorBox(mainWindow,
                   "The server refused the login for now (too many attempts). Try again in a few minutes.");
      break;
    default: break;  // a dropped connection: the window going Offline says it
  }
}

}  // namespace

int TrayIconOf(int mode) {
  switch (mode) {
    case kOnline: return IDI_TOVI_ONLINE;
    case kAway: return IDI_TOVI_AWAY;
    case kNotAvailable: return IDI_TOVI_NA;
    case kInvisible: return IDI_TOVI_INVISIBLE;
    default: return IDI_TOVI_OFFLINE;
  }
}

void RunStatusCommand(HWND mainWindow, int id) {
  switch (id) {
    case IDM_ONLINE: ChooseStatus(mainWindow, kOnline); break;
    case IDM_OFFLINE: GoOffline(mainWindow); break;
    case IDM_AWAY: ChooseStatus(mainWindow, kAway); break;
    case IDM_NA: ChooseStatus(mainWindow, kNotAvailable); break;
    case IDM_INVISIBLE: ChooseStatus(mainWindow, kInvisible); break;
    case IDM_OPTIONS: ShowOptionsDialog(mainWindow); break;
    case IDM_ADD_USER: OpenFindAddWindow(); break;
    case IDM_ABOUT: ShowAboutBox(mainWindow); break;
    case IDM_WEBSITE: OpenHomePage(mainWindow); break;
    default: break;
  }
}

void OnSessionEnded(HWND mainWindow, WPARAM end, LPARAM signedOn) {
  if (SessionCurrent()) return;  // a newer session has started since
  ShowOffline(mainWindow);
  const bool byTimer = g_reconnect.attemptByTimer;
  g_reconnect.attemptByTimer = false;
  if (end == kEndSignedOnElsewhere) {
    StopReconnecting(mainWindow);
    MessageBoxA(mainWindow, "You were signed off: this Uin signed on from another place.", "Tovi", MB_OK);
    return;
  }
  if (end == kEndLoginRefused) {
    StopReconnecting(mainWindow);
  } else if (signedOn && end == kEndDropped) {
    g_reconnect.failures = 0;
    ScheduleAttempt(mainWindow, ReconnectDelaySeconds(0));
  } else if (g_reconnect.on) {
    ++g_reconnect.failures;
    ScheduleAttempt(mainWindow, end == kEndRateLimited ? kLongestReconnectSeconds
                                                       : ReconnectDelaySeconds(g_reconnect.failures));
  }
  if (!byTimer) TellWhy(mainWindow, end);
}

void OnSessionSignedOn(HWND mainWindow) {
  if (!SessionCurrent()) return;
  KillTimer(mainWindow, kReconnectTimer);
  if (g_reconnect.on) SetTrayTip("Tovi");
  g_reconnect = {};
}

void OnStatusTimer(HWND mainWindow, WPARAM timer) {
  if (timer != kReconnectTimer || !g_reconnect.on) return;
  if (g_reconnect.secondsLeft > 1) {
    ShowWait(--g_reconnect.secondsLeft);
    return;
  }
  StartAttempt(mainWindow, true);
}
