// One request at a time from another thread to the user-interface thread, carried by a
// message sent to the main window.
#include "ui/ui_thread.h"

#include <windows.h>

#include "platform/scoped.h"
#include "resources/window_messages.h"
#include "ui/window_state.h"

namespace {

// The request RunOnUiThread leaves for the user-interface thread while its caller waits.
struct UiRequest {
  CRITICAL_SECTION lock;  // one waiting caller at a time
  void (*work)(void*);
  void* context;
  UiRequest() : work(nullptr), context(nullptr) { InitializeCriticalSection(&lock); }
} g_uiRequest;

}  // namespace

void RunPendingUiRequest() {
  void (*work)(void*) = g_uiRequest.work;
  g_uiRequest.work = nullptr;
  if (work) work(g_uiRequest.context);
}

void RunOnUiThread(void (*work)(void* context), void* context) {
  HWND window = g_windows.mainWindow;
  if (!window || GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) {
    work(context);
    return;
  }
  ScopedLock hold(g_uiRequest.lock);
  g_uiRequest.context = context;
  g_uiRequest.work = work;
  SendMessageA(window, UM_RUNONUITHREAD, 0, 0);
  g_uiRequest.work = nullptr;
}
