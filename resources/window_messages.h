// The program's private window messages, all on WM_USER: the numbers the windows and the
// session's queue agree on, each said once.
#pragma once
#include <windows.h>

// Callback message of the tray icon: wParam the icon id, lParam the mouse message.
constexpr UINT UM_TRAYNOTIFY = WM_USER + 0x005;  // 0x405

// Posted to the main window when session events wait on an empty queue (net/session_events.h):
// it takes them all. Carries nothing, so one from elsewhere can at most make the window look
// at the queue early.
constexpr UINT UM_SESSIONEVENTS = WM_USER + 0x107;  // 0x507
// Posted to the main window when a box waits and none is open (ui/boxes.h): it shows the next.
constexpr UINT UM_NEXTBOX = WM_USER + 0x109;  // 0x509
