// Placing the windows Tovi opens.
#include "ui/window_place.h"

#include "ui/window_state.h"

namespace {

constexpr int kGap = 4;                // between the main window and the one placed beside it
constexpr int kCascadeStep = 24;       // each window further down and out than the last
constexpr unsigned kCascadeSteps = 6;  // then the places come round again
unsigned g_cascade;
HWND g_lastPlaced;

int Clamp(int at, int size, LONG low, LONG high) {
  if (at + size > high) at = int(high) - size;
  return at < low ? int(low) : at;
}

}  // namespace

HWND LastPlacedWindow() { return g_lastPlaced; }

void PlaceNearMainWindow(HWND window) {
  RECT own, main;
  if (!GetWindowRect(window, &own)) return;
  g_lastPlaced = window;
  // Hidden to the tray, the main window is still where the user will bring it back.
  WINDOWPLACEMENT placement = {};
  placement.length = sizeof placement;
  if (!g_windows.mainWindow || !GetWindowPlacement(g_windows.mainWindow, &placement)) return;
  main = placement.rcNormalPosition;
  MONITORINFO monitor = {};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(MonitorFromRect(&main, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& work = monitor.rcWork;
  const int width = own.right - own.left, height = own.bottom - own.top;
  const int step = int(g_cascade++ % kCascadeSteps) * kCascadeStep;
  int x = main.right + kGap + step;
  if (x + width > work.right) x = main.left - kGap - width - step;
  SetWindowPos(window, nullptr, Clamp(x, width, work.left, work.right),
               Clamp(main.top + step, height, work.top, work.bottom), 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
