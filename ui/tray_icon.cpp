// The tray icon's record and the calls that change it.
#include "ui/tray_icon.h"

#include <shellapi.h>

#include "platform/scoped.h"
#include "resources/resource_ids.h"
#include "ui/window_state.h"

namespace {

// The first-version record layout: every shell understands it.
constexpr DWORD kRecordSize = 88;

struct TrayIcon {
  CRITICAL_SECTION lock;
  NOTIFYICONDATAA record;
  TrayIcon() : record() { InitializeCriticalSection(&lock); }
} g_tray;

HICON LoadProgramIcon(int iconId) { return LoadIconA(g_windows.instance, MAKEINTRESOURCEA(iconId)); }

}  // namespace

static_assert(sizeof(NOTIFYICONDATAA) >= kRecordSize);

void AddTrayIcon(HWND window) {
  ScopedLock locked(g_tray.lock);
  NOTIFYICONDATAA& record = g_tray.record;
  record = {};
  record.cbSize = kRecordSize;
  record.hWnd = window;
  record.uID = 0;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = UM_TRAYNOTIFY;
  record.hIcon = LoadProgramIcon(IDI_TOVI_OFFLINE);
  lstrcpynA(record.szTip, "Tovi", 64);
  Shell_NotifyIconA(NIM_ADD, &record);
}

void SetTrayIcon(int iconId) {
  HICON icon = LoadProgramIcon(iconId);
  ScopedLock locked(g_tray.lock);
  g_tray.record.hIcon = icon;
  Shell_NotifyIconA(NIM_MODIFY, &g_tray.record);
}

void RestoreTrayIcon() {
  ScopedLock locked(g_tray.lock);
  if (g_tray.record.hWnd) Shell_NotifyIconA(NIM_ADD, &g_tray.record);
}

void RemoveTrayIcon() {
  ScopedLock locked(g_tray.lock);
  Shell_NotifyIconA(NIM_DELETE, &g_tray.record);
  g_tray.record.hWnd = nullptr;  // gone for good: a shell starting again does not bring it back
}

void SetTrayTip(const char* tip) {
  ScopedLock locked(g_tray.lock);
  // The first-version record, which every shell reads, holds 64 bytes of tip: the texts
  // given here are shorter.
  lstrcpynA(g_tray.record.szTip, tip, sizeof g_tray.record.szTip);
  g_tray.record.szTip[63] = 0;
  Shell_NotifyIconA(NIM_MODIFY, &g_tray.record);
}

void CopyTrayTip(char tip[64]) {
  ScopedLock locked(g_tray.lock);
  static_assert(sizeof g_tray.record.szTip >= 64);
  CopyMemory(tip, g_tray.record.szTip, 64);
  tip[63] = 0;
}
