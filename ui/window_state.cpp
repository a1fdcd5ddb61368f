// The program's one record of its windows.
#include "ui/window_state.h"

WindowState g_windows;
