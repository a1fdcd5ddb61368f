// What the session control and the SessionThread share about one run of the thread.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>

#include "net/session.h"
#include "protocol/login.h"

struct SessionRun {
  FrameHandler handler;
  uint32_t number;   // what its events carry (CurrentSessionNumber)
  HANDLE stopEvent;  // set by StopSession
  // Guarded by the control's lock: the connection in use (login or session), and whether
  // StopSession has ended this run.
  SOCKET socket;
  bool stopped;
  // Set with `stopped`, for the frames' dispatcher to read without the lock.
  std::atomic<bool> halted;
  volatile LONG references;
  // Why the run ended, for the window; and whether its sign-on completed.
  SessionEnd end;
  volatile LONG signedOn;
  // The receive loop's network event while the session connection is published; the sink
  // sets it when a write fails, so the loop wakes and ends the session.
  WSAEVENT network;
  // Send silence after which a keep-alive goes out, from the settings of the login.
  DWORD keepAliveMs;
};

// The thread's connections. Attach returns false (and closes the socket) when the run was
// stopped already. Publish makes the socket the SessionSocket the senders use, with an empty
// queue of outgoing bytes. Detach undoes both, waiting for a send in progress, and closes
// the socket; texts whose bytes were still waiting are answered as not sent.
bool AttachSocket(SessionRun& run, SOCKET socket);
void PublishSocket(SessionRun& run, SOCKET socket);
void DetachSocket(SessionRun& run, SOCKET socket);
bool RunStopped(SessionRun& run);

// The session thread's side of the outgoing queue (see SessionSink). WriteQueued writes what
// the socket takes now; false when a write failed or, earlier, a sender's did (the
// connection is gone). SendIdleMilliseconds: since a frame was last taken. BytesWaiting:
// bytes are queued unwritten. WriteStalled: they have waited kAnswerSeconds with none written.
bool WriteQueued();
DWORD SendIdleMilliseconds();
bool BytesWaiting();
bool WriteStalled();

// The thread's work: log in, then connect, sign on and receive until the end.
void RunSessionThread(SessionRun& run);
