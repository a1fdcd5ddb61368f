// The session: one SessionThread per connection (login, sign-on, receive loop), the
// published SessionSocket and the FrameSink every sender uses on it, starting and stopping.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "resources/window_messages.h"

// Why a session ended: wParam of UM_SESSIONENDED.
enum SessionEnd : WPARAM {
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

// Where the SessionThread hands each complete channel-2 frame. Runs on that thread.
using SessionDispatch = void (*)(HWND mainWindow, const uint8_t* frame, size_t size);
// Told, on the SessionThread, when the frames of one received block have all been handed on,
// so work they asked for can be done once for all of them; `stopped` when the session was
// ended meanwhile (the rest of the block was not handed on).
using SessionBlockDone = void (*)(HWND mainWindow, bool stopped);

// Sends on SessionSocket: the whole frame or failure; sends from the two threads never
// interleave. With no session connection it sends nothing and fails.
FrameSink& SessionSink();
// The socket of the current session connection, or 0.
SOCKET SessionSocket();
// Called once the sign-on has completed (on the SessionThread): the session is now signed on,
// no longer limited to kAnswerSeconds of silence, and the window is told (UM_SESSIONSIGNEDON).
void SessionSignedOn();

// Starts a SessionThread for `mainWindow` (owner of its boxes, receiver of UM_SESSIONENDED)
// handing frames to `dispatch` (may be null: frames are then dropped) and the end of each
// received block to `blockDone` (may be null). Does nothing, and returns false, while a
// session started earlier has not ended or been stopped.
bool StartSession(HWND mainWindow, SessionDispatch dispatch, SessionBlockDone blockDone = nullptr);
// Ends the current session at once: its connection is shut (so a login waiting on the
// server wakes too), SessionSocket is 0 and the thread ends without telling the window.
// Returns once a frame being handed on has finished (its window work is served meanwhile),
// so the old session's window work is all done before the caller goes on. User-interface
// thread only.
void StopSession();
// true between StartSession and the end or stop of that session.
bool SessionCurrent();
// SessionThreads that have not finished yet, stopped ones included.
long SessionThreadsAlive();
