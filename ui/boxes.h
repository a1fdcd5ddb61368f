// The program's boxes. An error box for what the user just did, shown at once; and the
// notices the session brings (someone added you, nobody found, an authorization request),
// which wait in a queue and are shown one at a time, the next when the last one is closed,
// so a burst of them never stacks modal loops on one another.
#pragma once
#include <windows.h>

#include <cstddef>

// Caption "Tovi - Error", an OK button and, unless `icon` says otherwise, the error icon
// (the directory's answers show none). Returns when the user has closed it. The text is one of
// the program's own, in 7-bit ASCII: kept so (in half the room of a wide text) and widened for
// the box.
void ShowErrorBox(HWND owner, const char* text, UINT icon = MB_ICONERROR);

// Shows one waiting notice: `data` is the copy of what was queued, `owner` the window it
// belongs to (null when that window has closed since).
using NoticeShow = void (*)(HWND owner, const void* data, size_t size);

// Queues a notice for `owner` (may be null), shown by `show` with a copy of `data`. A notice
// just like one that waits (same show, owner and bytes) is not queued again; past
// kMostWaitingNotices waiting, it is dropped and counted, and once the last waiting notice is
// closed one box says how many were dropped. The main window (g_windows.mainWindow) is sent
// UM_NEXTBOX when a notice may be shown.
void QueueNotice(HWND owner, NoticeShow show, const void* data, size_t size);
constexpr size_t kMostWaitingNotices = 8;

// UM_NEXTBOX: shows the next waiting notice unless one is open.
void ShowNextNotice();
// How many notices are open (0 or 1) and waiting: for the tests.
size_t NoticesOpen();
size_t NoticesWaiting();
