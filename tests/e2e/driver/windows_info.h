// What the end-to-end driver tells about a window of another process: its class, its text as
// the window itself answers WM_GETTEXT, its styles, place and state.
#pragma once
#include <windows.h>

#include <string>

#include "tests/e2e/driver/reply.h"

// The window's own text (WM_GETTEXT in its wide form, which the system carries across
// processes as it stands), or empty when it does not answer in time.
std::wstring WindowText(HWND window);
// One window described as a JSON object.
Reply DescribeWindow(HWND window);
