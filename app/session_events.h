// The user-interface thread's end of the session's one way to the windows: UM_SESSIONEVENTS
// takes every event waiting and hands each to what it is for.
#pragma once
#include <windows.h>

// Takes the waiting events and acts on them in the order they came, a unit at a time: all the
// list changes as one (one sort, one drawing), then one conversation's texts as one update of
// its window, or one other event; then it posts itself UM_SESSIONEVENTS for the rest, so the
// window answers the user between units. Events of a session that is no longer current are
// dropped, but for its received texts, which are shown all the same, and what became of the
// user's own texts.
void OnSessionEvents(HWND mainWindow);
