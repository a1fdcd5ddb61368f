// The About window: only its Close button and the window's close command end it; Enter and
// Esc arrive as IDOK and IDCANCEL, which it leaves alone.
#include "dialogs/about.h"

#include "dialogs/about_ids.h"
#include "resources/resource_ids.h"
#include "ui/window_state.h"

void ShowAboutBox(HWND owner) {
  DialogBoxParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_ABOUT), owner, AboutDialogProc, 0);
}

INT_PTR CALLBACK AboutDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_CLOSE || (message == WM_COMMAND && wParam == IDC_ABOUT_CLOSE)) EndDialog(window, 0);
  return 0;
}
