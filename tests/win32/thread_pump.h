// For programs that run work on a second thread which calls back into this thread's windows:
// dispatch this thread's messages until that thread has ended.
#pragma once
#include <windows.h>

// Dispatches what is waiting; with `thread`, keeps on until it has ended, then makes one last
// pass for what it posted meanwhile.
inline void PumpUntilEnded(HANDLE thread) {
  for (;;) {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
    if (!thread) return;
    if (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0)
      thread = nullptr;
  }
}

// Runs `work(parameter)` on a new thread and dispatches this thread's messages until it ends.
inline bool RunOnSecondThread(LPTHREAD_START_ROUTINE work, void* parameter) {
  HANDLE thread = CreateThread(nullptr, 0, work, parameter, 0, nullptr);
  if (!thread) return false;
  PumpUntilEnded(thread);
  CloseHandle(thread);
  return true;
}
