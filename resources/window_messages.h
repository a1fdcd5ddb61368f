// The program's private window messages, all on WM_USER: the numbers the windows and the
// session's hand-offs agree on, each said once.
#pragma once
#include <windows.h>

// Callback message of the tray icon: wParam the icon id, lParam the mouse message.
constexpr UINT UM_TRAYNOTIFY = WM_USER + 0x005;  // 0x405

// To a conversation window. UM_BINDUIN is sent by whoever opens a conversation: lParam is the
// partner's Uin. UM_APPENDTEXT: lParam points to a received NUL-terminated text, already in
// the ANSI code page.
constexpr UINT UM_BINDUIN = WM_USER + 0x102;     // 0x502
constexpr UINT UM_APPENDTEXT = WM_USER + 0x103;  // 0x503

// Sent synchronously by the session thread to the main window; the data pointed to lives
// until the main window has handled the message.
constexpr UINT UM_INCOMINGTEXT = WM_USER + 0x104;  // wParam sender's Uin, lParam its text
constexpr UINT UM_AUTHREQUEST = WM_USER + 0x105;   // lParam the SNAC(13,19) frame
constexpr UINT UM_AUTHREPLY = WM_USER + 0x106;     // lParam the SNAC(13,1B) frame

// Posted to the main window when a SessionThread that nobody stopped ends (the server
// closed the connection, or the login failed), so the window returns to the Offline state:
// wParam says why (SessionEnd, net/session.h), lParam is 1 when the session had signed on.
constexpr UINT UM_SESSIONENDED = WM_USER + 0x107;  // 0x507
// Posted to the main window when the current session's sign-on has completed.
constexpr UINT UM_SESSIONSIGNEDON = WM_USER + 0x108;  // 0x508
// Posted to the main window when a box or the Authorization Request dialog waits to be shown.
constexpr UINT UM_SESSIONBOX = WM_USER + 0x109;  // 0x509
// Asks the user-interface thread to run the request another thread of this program has left
// for it (see RunOnUiThread). The message carries nothing, so a message from elsewhere can at
// most run a pending request early, never something of its own choosing.
constexpr UINT UM_RUNONUITHREAD = WM_USER + 0x10A;  // 0x50A
