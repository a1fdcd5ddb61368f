// Window handles shared between the windows and the session thread's hand-offs.
#pragma once
#include <windows.h>

extern HINSTANCE g_instance;
// The conversation window that last became active; the message loop gives it dialog keys.
extern HWND g_activeMessageWindow;
// The conversation window most recently created or found for a Uin.
extern HWND g_currentMessageWindow;
// The open User Details window, or 0.
extern HWND g_currentDetailsWindow;
// The result list of the Find/Add window that last opened, or 0.
extern HWND g_searchResultList;
