// The status and connection commands of the main window: Online, Offline, Away, NA,
// Invisible, Options, Add User, About, Website; and the end of a session the window is told of.
#pragma once
#include <windows.h>

#include "transport/session.h"

// Runs one of the commands above (its menu id); any other id does nothing.
void RunStatusCommand(HWND mainWindow, int id);

// UM_SESSIONENDED (transport/session.h): a session ended without the user going offline.
// Unless a newer session has started since, the window returns to the Offline state.
void OnSessionEnded(HWND mainWindow);
