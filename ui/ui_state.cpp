// Window handles shared between the windows and the session thread's hand-offs.
#include "ui/ui_state.h"

HINSTANCE g_instance;
HWND g_activeMessageWindow;
HWND g_currentMessageWindow;
HWND g_currentDetailsWindow;
HWND g_searchResultList;
