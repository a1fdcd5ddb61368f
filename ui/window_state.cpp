// The program's one record of its windows, and the list of its modeless dialogs.
#include "ui/window_state.h"

#include "util/growable.h"

WindowState g_windows;

namespace {
Growable<HWND, 8> g_modeless;
}  // namespace

void AddModelessWindow(HWND window) {
  if (window && !IsModelessWindow(window)) g_modeless.Add(window);
}

void RemoveModelessWindow(HWND window) {
  for (size_t i = 0; i < g_modeless.Count(); ++i) {
    if (g_modeless[i] != window) continue;
    g_modeless[i] = g_modeless[g_modeless.Count() - 1];
    g_modeless.Truncate(g_modeless.Count() - 1);
    return;
  }
}

bool IsModelessWindow(HWND window) {
  for (size_t i = 0; i < g_modeless.Count(); ++i)
    if (g_modeless[i] == window) return true;
  return false;
}
