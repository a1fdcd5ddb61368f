// The command dispatcher: every menu command reaching the main window, one case each.
#include "app/commands.h"

#include "app/contact_commands.h"
#include "app/main_window.h"
#include "app/status_commands.h"
#include "resources/resource_ids.h"

void RunCommand(HWND mainWindow, int id, LPARAM lParam) {
  switch (id) {
    case IDM_HIDE_SHOW:
      if (lParam == 0) ToggleMainWindow(mainWindow);
      break;
    case IDM_EXIT: ShutDownMainWindow(); break;
    case IDM_OPTIONS:
    case IDM_OFFLINE:
    case IDM_ONLINE:
    case IDM_AWAY:
    case IDM_NA:
    case IDM_INVISIBLE:
    case IDM_ADD_USER:
    case IDM_ABOUT:
    case IDM_WEBSITE: RunStatusCommand(mainWindow, id); break;
    case IDM_SEND_MESSAGE:
    case IDM_USER_DETAILS:
    case IDM_DELETE_USER: RunContactCommand(mainWindow, id); break;
    default: break;  // 40007-40009 and anything a control sends
  }
}
