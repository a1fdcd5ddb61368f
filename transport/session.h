// The session: one SessionThread per connection (login, sign-on, receive loop), the
// published SessionSocket and the FrameSink every sender uses on it, starting and stopping.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

#include "transport/frame.h"

// Posted to the main window when a SessionThread that nobody stopped ends (the server
// closed the connection, or the login failed), so the window returns to the Offline state.
constexpr UINT UM_SESSIONENDED = 0x507;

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
