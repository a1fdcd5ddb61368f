// The session: one SessionThread per connection (login, sign-on, receive loop), the
// published SessionSocket and the FrameSink every sender uses on it, starting and stopping.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "protocol/block_dispatch.h"
#include "protocol/frame.h"

// Why a session ended: the value of its kSessionEnded event.
enum SessionEnd : uint32_t {
  // The connection ended by itself: closed or reset by the server, a receive or send error,
  // bytes out of step, a goodbye for another reason, nothing written for 30 s.
  kEndDropped,
  kEndBadHost,            // a server's name could not be resolved
  kEndCannotConnect,      // the connection could not be made
  kEndProxyFailed,        // the SOCKS4 proxy could not be used
  kEndNoAnswer,           // the server fell silent during login or sign-on
  kEndLoginRefused,       // refused for the Uin or the password
  kEndLoginFailed,        // refused for another reason, or a reply that could not be read
  kEndRateLimited,        // refused for too many attempts
  kEndSignedOnElsewhere,  // the server's goodbye: this Uin signed on from another place
  kEndServerClosed,       // the login server closed or reset the connection before its reply
};

// Sends on SessionSocket: the whole frame or failure; sends from the two threads never
// interleave. With no session connection it sends nothing and fails. Several frames given at
// once are taken all or none, and a receipt is answered with a kTextWritten event once the
// last of their bytes is written, or kTextNotSent when the session ends before.
FrameSink& SessionSink();
// The socket of the current session connection, or 0.
SOCKET SessionSocket();

// Starts a SessionThread handing every complete channel-2 frame to the handlers, with the
// session's sink, the settings and the shared protocol state (or, for a test, to `handler`);
// its events go to the queue (net/session_events.h), the last of them kSessionEnded. Does
// nothing, and returns false, while a session started earlier has not ended or been stopped.
bool StartSession(FrameHandler handler = nullptr);
// Ends the current session at once: its connection is shut (so a login waiting on the server
// wakes too), SessionSocket is 0, and whatever the thread still queues is stale. Even with no
// session under way, it makes every event already queued stale (a session that ended by
// itself a moment ago included), so nothing of an old session acts after the user went
// Offline. Returns at once; user-interface thread only.
void StopSession();
// The number the events of the current session carry; an event with another is stale (its
// session was stopped, or a newer one started).
uint32_t CurrentSessionNumber();
// true between StartSession and the end or stop of that session.
bool SessionCurrent();
// SessionThreads that have not finished yet, stopped ones included.
long SessionThreadsAlive();
