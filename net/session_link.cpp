// The windows' way to the session connection.
#include "net/session_link.h"

#include "net/session.h"

namespace {
FrameSink* ConnectedSessionSink() { return SessionSocket() != 0 ? &SessionSink() : nullptr; }
}  // namespace

FrameSink* (*g_sessionFrameSinkSource)() = ConnectedSessionSink;

FrameSink* SessionFrameSink() { return g_sessionFrameSinkSource(); }
