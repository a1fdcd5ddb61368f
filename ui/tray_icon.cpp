// The tray icon's record and the calls that change it.
#include "ui/tray_icon.h"

#include <shellapi.h>

#include "platform/wide.h"
#include "resources/resource_ids.h"
#include "ui/window_state.h"

namespace {

// The first-version record layout, in its Unicode form: every shell understands it. Its tip
// holds kTrayTipSize units.
constexpr DWORD kRecordSize = NOTIFYICONDATAW_V1_SIZE;
static_assert(kRecordSize == 152);
static_assert(sizeof(NOTIFYICONDATAW{}.szTip) / sizeof(wchar_t) >= kTrayTipSize);

struct TrayIcon {
  NOTIFYICONDATAW record = {};
  int iconId = 0;
} g_tray;

HICON LoadProgramIcon(int iconId) { return LoadIconW(g_windows.instance, MAKEINTRESOURCEW(iconId)); }

}  // namespace

void CreateTrayIcon(HWND window) {
  NOTIFYICONDATAW& record = g_tray.record;
  record = {};
  record.cbSize = kRecordSize;
  record.hWnd = window;
  record.uID = 0;
  record.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  record.uCallbackMessage = UM_TRAYNOTIFY;
  g_tray.iconId = IDI_TOVI_OFFLINE;
  record.hIcon = LoadProgramIcon(g_tray.iconId);
  size_t used = 0;
  AppendWide(record.szTip, kTrayTipSize, &used, L"Tovi");
  Shell_NotifyIconW(NIM_ADD, &record);
}

void SetTrayIcon(int iconId) {
  g_tray.iconId = iconId;
  g_tray.record.hIcon = LoadProgramIcon(iconId);
  Shell_NotifyIconW(NIM_MODIFY, &g_tray.record);
}

void RestoreTrayIcon() {
  if (g_tray.record.hWnd) Shell_NotifyIconW(NIM_ADD, &g_tray.record);
}

void RemoveTrayIcon() {
  Shell_NotifyIconW(NIM_DELETE, &g_tray.record);
  g_tray.record.hWnd = nullptr;  // gone for good: a shell starting again does not bring it back
}

void SetTrayTip(const wchar_t* tip) {
  size_t used = 0;
  AppendWide(g_tray.record.szTip, kTrayTipSize, &used, tip);
  Shell_NotifyIconW(NIM_MODIFY, &g_tray.record);
}

void CopyTrayTip(wchar_t tip[kTrayTipSize]) {
  size_t used = 0;
  tip[0] = 0;
  AppendWide(tip, kTrayTipSize, &used, g_tray.record.szTip);
}

int TrayIconId() { return g_tray.iconId; }
