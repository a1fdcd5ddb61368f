// Status and connection commands: the local presence, the status frame that announces it,
// starting and ending the session, the windows these commands open, what the user is told
// when a session ends, and the reconnection after a session that drops.
#include "app/status_commands.h"

#include <shellapi.h>

#include "dialogs/about.h"
#include "dialogs/find_add.h"
#include "dialogs/options.h"
#include "net/session.h"
#include "platform/wide.h"
#include "protocol/protocol_state.h"
#include "protocol/reconnect_rule.h"
#include "protocol/senders.h"
#include "protocol/status_frame.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "protocol/settings.h"
#include "ui/contact_list.h"
#include "ui/settings_store.h"
#include "ui/tray_icon.h"

namespace {

// Chosen when the program is built (app/CMakeLists.txt); nothing at run time changes it.
// Empty while the program has no web site.
constexpr wchar_t kHomePage[] = L"" TOVI_HOME_PAGE;
constexpr UINT_PTR kReconnectTimer = 1;
constexpr char kLoginErrorText[] =
    "Login error encountered. Check that both your uin and password are correct.";
// A session that ends sooner than this after its sign-on counts as a failed attempt: a server
// that drops every session at once must not be asked again every 5 s for ever.
constexpr DWORD kShortSessionMs = 60 * 1000;

// A reconnection: on from the drop of a session that was signed on until a sign-on, Offline,
// a refused Uin or password, or the goodbye of a second login elsewhere. UI thread only.
struct Reconnection {
  bool on;
  bool attemptByTimer;  // the session under way was started by the timer: it shows no boxes
  uint32_t failures;    // attempts failed since the last session that lasted
  uint32_t secondsLeft;
  DWORD signedOnAt;  // tick count of the last sign-on
} g_reconnect;

void AnnounceStatus(uint16_t word) {
  uint8_t frame[kStatusFrameSize];
  BuildStatusFrame(frame, kChangeStatusFlags, word);
  StampAndSend(SessionSink(), frame, sizeof frame);  // a failed send changes nothing here
}

void StopReconnecting(HWND mainWindow) {
  KillTimer(mainWindow, kReconnectTimer);
  if (g_reconnect.on) RestoreStatusTip();
  g_reconnect = {};
}

void ShowWait(uint32_t seconds) {
  char tip[kTrayTipSize];
  FormatReconnectTip(seconds, tip);
  wchar_t shown[kTrayTipSize];
  WidenAscii(tip, AsUnits(shown), kTrayTipSize);
  SetTrayTip(shown);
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
  if (!StartSession()) return;
  g_reconnect.attemptByTimer = byTimer;
  if (g_reconnect.on) SetTrayTip(L"Tovi - reconnecting");
}

void ShowOffline(HWND mainWindow) {
  EnableMenuItem(GetMenu(mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_GRAYED);
  ClearContactList();
  SetStatus(Status::kOffline);
}

void ShowErrorNotice(HWND owner, const void* text, size_t) {
  ShowErrorBox(owner, static_cast<const char*>(text));
}

void ShowSignedOffNotice(HWND owner, const void*, size_t) {
  MessageBoxW(owner, L"You were signed off: this Uin signed on from another place.", L"Tovi", MB_OK);
}

// What the user is told about an attempt of theirs that ended; a notice, so it waits its turn
// with the others the session brings.
void TellWhy(HWND mainWindow, uint32_t end) {
  const char* text = nullptr;
  HWND owner = mainWindow;
  switch (end) {
    case kEndBadHost: text = "Bad host name!"; break;
    case kEndCannotConnect: text = "Cannot connect to the server."; break;
    case kEndProxyFailed:
      text = "Cannot connect to Socks4 proxy!";
      owner = nullptr;
      break;
    case kEndNoAnswer: text = "The server did not answer."; break;
    case kEndServerClosed: text = "The server ended the connection."; break;
    case kEndLoginRefused:
    case kEndLoginFailed: text = kLoginErrorText; break;
    case kEndRateLimited:
      text = "The server refused the login for now (too many attempts). Try again in a few minutes.";
      break;
    case kEndDropped: text = "The server ended the connection before the sign-on completed."; break;
    default: return;
  }
  QueueNotice(owner, ShowErrorNotice, text, TextLength(text) + 1);
}

// The status the user chose: announced by the next sign-on, and kept for the one at start.
void Choose(const StatusRow& row) {
  g_protocol.ChosenStatusWord = row.word;
  WriteChosenStatus(row.word);
}

}  // namespace

void ChooseStatus(HWND mainWindow, const StatusRow& row) {
  if (row.status == Status::kOffline) return GoOffline(mainWindow);
  if (CurrentStatus() != Status::kOffline) {
    Choose(row);
    AnnounceStatus(row.word);
    SetStatus(row.status);
    return;
  }
  if (SessionCurrent()) {
    // An attempt is under way: its sign-on announces this status, and it is the user's own now
    // (its failure is told).
    Choose(row);
    g_reconnect.attemptByTimer = false;
    return;
  }
  if (row.status != Status::kOnline && !g_reconnect.on) {
    ShowErrorBox(mainWindow, "Please login before changing status.");
    return;
  }
  // While a reconnection waits, choosing a status tries again at once, in that status.
  Choose(row);
  StartAttempt(mainWindow, false);
}

void SignOnAtStart(HWND mainWindow) {
  if (!g_settings.SignOnAtStart) return;
  g_protocol.ChosenStatusWord = ReadChosenStatus();
  StartAttempt(mainWindow, false);
}

void GoOffline(HWND mainWindow) {
  StopReconnecting(mainWindow);
  StopSession();  // first, so nothing of the session acts after the list is emptied
  ShowOffline(mainWindow);
}

void ShowOptions(HWND mainWindow) { ShowOptionsDialog(mainWindow); }
void OpenFindAdd(HWND) { OpenFindAddWindow(); }
void ShowAbout(HWND mainWindow) { ShowAboutBox(mainWindow); }

void OpenHomePage(HWND mainWindow) {
  if (kHomePage[0] == L'\0') {
    MessageBoxW(mainWindow, L"Tovi has no web site yet.", L"Tovi", MB_OK | MB_ICONINFORMATION);
    return;
  }
  ShellExecuteW(nullptr, nullptr, kHomePage, nullptr, nullptr, SW_SHOWNORMAL);
}

void OnSessionSignedOn(HWND mainWindow, uint16_t word) {
  KillTimer(mainWindow, kReconnectTimer);
  g_reconnect.on = false;
  g_reconnect.attemptByTimer = false;
  g_reconnect.signedOnAt = GetTickCount();
  SetStatus(RowOfWord(word).status);
  EnableMenuItem(GetMenu(mainWindow), IDM_ADD_USER, MF_BYCOMMAND | MF_ENABLED);
  // Chosen after the sign-on had announced its status: the choice is announced now.
  const uint16_t chosen = g_protocol.ChosenStatusWord;
  if (chosen != word) {
    AnnounceStatus(chosen);
    SetStatus(RowOfWord(chosen).status);
  }
}

void OnSessionEnded(HWND mainWindow, uint32_t end, bool signedOn) {
  ShowOffline(mainWindow);
  const bool byTimer = g_reconnect.attemptByTimer;
  g_reconnect.attemptByTimer = false;
  if (end == kEndSignedOnElsewhere) {
    StopReconnecting(mainWindow);
    QueueNotice(mainWindow, ShowSignedOffNotice, nullptr, 0);
    return;
  }
  if (end == kEndLoginRefused) {
    // Refused for good: said once, whoever started the attempt, since nothing tries again.
    StopReconnecting(mainWindow);
    TellWhy(mainWindow, end);
    return;
  }
  if (signedOn && end == kEndDropped) {
    const bool lasted = GetTickCount() - g_reconnect.signedOnAt >= kShortSessionMs;
    g_reconnect.failures = lasted ? 0 : g_reconnect.failures + 1;
    ScheduleAttempt(mainWindow, ReconnectDelaySeconds(g_reconnect.failures));
    return;  // the window going Offline says it
  }
  if (g_reconnect.on) {
    ++g_reconnect.failures;
    ScheduleAttempt(mainWindow, end == kEndRateLimited ? kLongestReconnectSeconds
                                                       : ReconnectDelaySeconds(g_reconnect.failures));
  }
  if (!byTimer) TellWhy(mainWindow, end);
}

void OnStatusTimer(HWND mainWindow, WPARAM timer) {
  if (timer != kReconnectTimer || !g_reconnect.on) return;
  if (g_reconnect.secondsLeft > 1) {
    ShowWait(--g_reconnect.secondsLeft);
    return;
  }
  StartAttempt(mainWindow, true);
}
