// Where the windows send their frames: the session's sink while a session connection is up,
// null otherwise, so a window can tell the user before it draws a sequence number for a frame
// that cannot go.
#pragma once
#include "protocol/frame.h"

FrameSink* SessionFrameSink();

// What SessionFrameSink answers. The program keeps the session's; tests put a function of
// their own here (a recording sink, or null for "not connected").
extern FrameSink* (*g_sessionFrameSinkSource)();
