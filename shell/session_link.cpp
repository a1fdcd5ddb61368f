// The windows' way to the session connection.
#include "shell/session_link.h"

#include "transport/session.h"

namespace {
FrameSink* ConnectedSessionSink() { return SessionSocket() != 0 ? &SessionSink() : nullptr; }
}  // namespace

FrameSink* (*g_sessionFrameSinkSource)() = ConnectedSessionSink;

FrameSink* SessionFrameSink() { return g_sessionFrameSinkSource(); }
