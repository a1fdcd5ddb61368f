// What the measurement programs share: starting a program, finding its first visible window,
// and ending it as a user would.
#pragma once
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <cwchar>

#include "app/main_window.h"
#include "resources/resource_ids.h"

// Starts `path` (no arguments); false when it cannot be started.
inline bool StartProgram(const char* path, PROCESS_INFORMATION& info) {
  char command[MAX_PATH + 2];
  std::snprintf(command, sizeof command, "\"%s\"", path);
  STARTUPINFOA startup = {};
  startup.cb = sizeof startup;
  return CreateProcessA(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info);
}

struct WindowSearch {
  DWORD process;
  HWND found;
};

inline BOOL CALLBACK MatchVisibleWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner != search->process || !IsWindowVisible(window)) return TRUE;
  search->found = window;
  return FALSE;
}

// A visible top-level window of the process, or null.
inline HWND VisibleWindowOf(DWORD process) {
  WindowSearch search = {process, nullptr};
  EnumWindows(MatchVisibleWindow, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

// Tovi hides to the tray when its window is closed; its Exit command ends it. Any other
// program is closed. Ended by force when it has not gone after 10 s; the handles are closed.
inline void EndProgram(HWND window, PROCESS_INFORMATION& info) {
  wchar_t className[64] = {};
  GetClassNameW(window, className, 64);
  if (std::wcscmp(className, kMainWindowClass) == 0)
    PostMessageA(window, WM_COMMAND, IDM_EXIT, 0);
  else
    PostMessageA(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(info.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(info.hProcess, 1);
  CloseHandle(info.hThread);
  CloseHandle(info.hProcess);
}
