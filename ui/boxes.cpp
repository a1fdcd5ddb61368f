// The program's error box and the queue of the session's notices.
#include "ui/boxes.h"

#include <cstring>

#include "platform/wide.h"
#include "resources/window_messages.h"
#include "ui/window_state.h"

namespace {

struct Notice {
  Notice* next;
  NoticeShow show;
  HWND owner;
  size_t size;
  // The data follows the record.
  const void* Data() const { return this + 1; }
};

// User-interface thread only, like every window.
struct NoticeQueue {
  Notice* first = nullptr;
  Notice** last = &first;
  size_t waiting = 0;
  Notice* open = nullptr;  // the notice on screen
  unsigned dropped = 0;
} g_notices;

bool SameAs(const Notice& n, HWND owner, NoticeShow show, const void* data, size_t size) {
  return n.owner == owner && n.show == show && n.size == size && std::memcmp(n.Data(), data, size) == 0;
}

void TellDropped(HWND owner, const void* data, size_t) {
  wchar_t count[kDecimalTextSize], text[80];
  FormatDecimal(*static_cast<const unsigned*>(data), count);
  size_t used = 0;
  text[0] = 0;
  AppendWide(text, 80, &used, count);
  AppendWide(text, 80, &used, L" more notices came while these were open and were not shown.");
  MessageBoxW(owner, text, L"Tovi", MB_OK | MB_ICONINFORMATION);
}

void Append(HWND owner, NoticeShow show, const void* data, size_t size) {
  auto* notice = static_cast<Notice*>(::operator new(sizeof(Notice) + size));
  *notice = {nullptr, show, owner, size};
  if (size) std::memcpy(notice + 1, data, size);
  *g_notices.last = notice;
  g_notices.last = &notice->next;
  ++g_notices.waiting;
}

Notice* Take() {
  Notice* notice = g_notices.first;
  if (!notice) return nullptr;
  g_notices.first = notice->next;
  if (!g_notices.first) g_notices.last = &g_notices.first;
  --g_notices.waiting;
  return notice;
}

void AskForNext() {
  if (g_windows.mainWindow) PostMessageW(g_windows.mainWindow, UM_NEXTBOX, 0, 0);
}

}  // namespace

void ShowErrorBox(HWND owner, const char* text, UINT icon) {
  wchar_t shown[256];
  WidenAscii(text, AsUnits(shown), 256);
  MessageBoxW(owner, shown, L"Tovi - Error", MB_OK | icon);
}

void QueueNotice(HWND owner, NoticeShow show, const void* data, size_t size) {
  // One just like a notice on screen or waiting says nothing new.
  if (g_notices.open && SameAs(*g_notices.open, owner, show, data, size)) return;
  for (const Notice* n = g_notices.first; n; n = n->next)
    if (SameAs(*n, owner, show, data, size)) return;
  if (g_notices.waiting >= kMostWaitingNotices) {
    ++g_notices.dropped;
    return;
  }
  Append(owner, show, data, size);
  if (!g_notices.open) AskForNext();
}

void ShowNextNotice() {
  if (g_notices.open) return;  // the one open asks for the next when it closes
  Notice* notice = Take();
  if (!notice && g_notices.dropped) {
    const unsigned dropped = g_notices.dropped;
    g_notices.dropped = 0;
    Append(g_windows.mainWindow, TellDropped, &dropped, sizeof dropped);
    notice = Take();
  }
  if (!notice) return;
  g_notices.open = notice;
  // The owner may have closed since the notice came (a Find/Add window): then it has none.
  notice->show(IsWindow(notice->owner) ? notice->owner : nullptr, notice->Data(), notice->size);
  g_notices.open = nullptr;
  ::operator delete(notice);
  if (g_notices.first || g_notices.dropped) AskForNext();
}

size_t NoticesOpen() { return g_notices.open ? 1 : 0; }
size_t NoticesWaiting() { return g_notices.waiting; }
