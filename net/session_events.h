// The queue between the session and the user-interface thread. The session side (and a sender
// whose bytes it tracks) appends chains of events; the first chain put on an empty queue
// posts UM_SESSIONEVENTS to the window named here, and that window takes them all. Nothing
// here waits for the window.
#pragma once
#include <windows.h>

#include "protocol/session_events.h"

// The window told of new events (the main window; a test's). Set before a session starts.
void SetSessionEventWindow(HWND window);
// Moves the chain's events to the end of the queue.
void QueueSessionEvents(EventChain& chain);
// Takes every event waiting, in order; the caller owns them (FreeEvents). Null when none.
SessionEvent* TakeSessionEvents();
