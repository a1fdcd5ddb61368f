// The tray icon's record and the calls that change it.
#include "ui/tray_icon.h"

#include <shellapi.h>

#include "resources/resource_ids.h"
#include "ui/window_state.h"
#include "util/text.h"

namespace {

// The first-version record layout: every shell understands it. Its tip holds kTrayTipSize
// bytes.
constexpr DWORD kRecordSize = 88;
static_assert(sizeof(NOTIFYICONDATAA) >= kRecordSize);
static_assert(sizeof(NOTIFYICONDATAA{}.szTip) >= kTrayTipSize);

struct TrayIcon {
  NOTIFYICONDATAA record = {};
  int iconId = 0;
} g_tray;

HICON LoadProgramIcon(int iconId) { return LoadIconA(g_windows.instance, MAKEINTRESOURCEA(iconId)); }

}  // namespace

void CreateTrayIcon(HWND window) {
  NOTIFYICONDATAA& record = g_tray.record;
  record = {};
  record.cbSize = kRecordSize;
  record.hWnd = window;
  record.uID = 0;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = UM_TRAYNOTIFY;
  g_tray.iconId = IDI_TOVI_OFFLINE;
  record.hIcon = LoadProgramIcon(g_tray.iconId);
  CopyText(record.szTip, "Tovi");
  Shell_NotifyIconA(NIM_ADD, &record);
}

void SetTrayIcon(int iconId) {
  g_tray.iconId = iconId;
  g_tray.record.hIcon = LoadProgramIcon(iconId);
  Shell_NotifyIconA(NIM_MODIFY, &g_tray.record);
}

void RestoreTrayIcon() {
  if (g_tray.record.hWnd) Shell_NotifyIconA(NIM_ADD, &g_tray.record);
}

void RemoveTrayIcon() {
  Shell_NotifyIconA(NIM_DELETE, &g_tray.record);
  g_tray.record.hWnd = nullptr;  // gone for good: a shell starting again does not bring it back
}

void SetTrayTip(const char* tip) {
  unsigned n = TextLength(tip);
  if (n > kTrayTipSize - 1) n = kTrayTipSize - 1;
  CopyBytes(g_tray.record.szTip, tip, n);
  Shell_NotifyIconA(NIM_MODIFY, &g_tray.record);
}

void CopyTrayTip(char tip[kTrayTipSize]) { CopyBytes(tip, g_tray.record.szTip, kTrayTipSize - 1); }

int TrayIconId() { return g_tray.iconId; }
