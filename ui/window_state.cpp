// The program's one record of its windows, the list of its modeless dialogs, and the lists of
// windows by Uin.
#include "ui/window_state.h"

#include "util/growable.h"

// Keeps window handles in small unordered arrays that are searched from the front, and closes the
// gap on removal by moving the last entry into it. Nothing here locks, so calls belong on the
// user-interface thread. Windows must be removed by their owners, as no lookup checks that a
// handle is still alive.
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
    // Removing A from A, B, C leaves C, B; removing the last entry copies it onto itself before
    // the cut.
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

// Duplicates are not refused here, unlike in the modeless list: with two slots for one Uin, Find
// returns the one nearer the front.
void UinWindows::Add(uint32_t uin, HWND window) { slots_.Add({uin, window}); }

void UinWindows::Remove(HWND window) {
  for (size_t i = 0; i < slots_.Count(); ++i) {
    if (slots_[i].window != window) continue;
    slots_[i] = slots_[slots_.Count() - 1];
    slots_.Truncate(slots_.Count() - 1);
    return;
  }
}

HWND UinWindows::Find(uint32_t uin) const {
  for (size_t i = 0; i < slots_.Count(); ++i)
    if (slots_[i].uin == uin) return slots_[i].window;
  return nullptr;
}

uint32_t UinWindows::UinOf(HWND window) const {
  for (size_t i = 0; i < slots_.Count(); ++i)
    if (slots_[i].window == window) return slots_[i].uin;
  return 0;
}

void PlaceControls(HWND window, const ControlPlace* places, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const ControlPlace& p = places[i];
    // An id with no control gives a null handle, so that move fails and the loop goes on to the
    // rest.
    MoveWindow(GetDlgItem(window, p.id), p.x, p.y, p.width, p.height, TRUE);
  }
}
