// The session-event queue: one lock, one chain, one posted message per time it fills.
#include "net/session_events.h"

#include "platform/scoped.h"
#include "resources/window_messages.h"

namespace {

struct Queue {
  CRITICAL_SECTION lock;
  EventChain events;
  HWND window = nullptr;
  Queue() { InitializeCriticalSection(&lock); }
} g_queue;

}  // namespace

void SetSessionEventWindow(HWND window) {
  bool waiting;
  {
    ScopedLock held(g_queue.lock);
    g_queue.window = window;
    waiting = !g_queue.events.Empty();
  }
  if (window && waiting) PostMessageW(window, UM_SESSIONEVENTS, 0, 0);
}

void QueueSessionEvents(EventChain& chain) {
  if (chain.Empty()) return;
  HWND tell = nullptr;
  {
    ScopedLock held(g_queue.lock);
    // Posted only when the queue was empty: the window takes everything at once, so one
    // message stands for all that came since it last looked.
    if (g_queue.events.Empty()) tell = g_queue.window;
    g_queue.events.Splice(chain);
  }
  if (tell) PostMessageW(tell, UM_SESSIONEVENTS, 0, 0);
}

SessionEvent* TakeSessionEvents() {
  ScopedLock held(g_queue.lock);
  return g_queue.events.Release();
}
