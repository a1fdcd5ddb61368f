// The program's main window for the tests that use the real one: its class registered as
// start-up registers it, and one window made for a whole test program (showing and hiding a
// window waits for the X server under Wine) and destroyed at its end.
#pragma once
#include <windows.h>
#include <commctrl.h>

#include "app/main_window.h"
#include "tests/win32/thread_pump.h"
#include "ui/window_state.h"

inline void RegisterMainWindowClass() {
  g_windows.instance = GetModuleHandleW(nullptr);
  INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
  InitCommonControlsEx(&controls);
  RegisterToviWinClass();
}

inline void OpenSuiteMainWindow(int x, int y, int width, int height) {
  RegisterMainWindowClass();
  g_windows.mainWindow = CreateMainWindow(x, y, width, height);
  ShowWindow(g_windows.mainWindow, SW_SHOWNORMAL);
  UpdateWindow(g_windows.mainWindow);
  PumpUntilEnded(nullptr);
}

inline void CloseSuiteMainWindow() {
  DestroyWindow(g_windows.mainWindow);
  g_windows.mainWindow = nullptr;
  PumpUntilEnded(nullptr);
}
