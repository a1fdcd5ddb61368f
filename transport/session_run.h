// What the session control and the SessionThread share about one run of the thread.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include "transport/login.h"
#include "transport/session.h"

struct SessionRun {
  HWND mainWindow;
  SessionDispatch dispatch;
  SessionBlockDone blockDone;
  HANDLE stopEvent; // set by StopSession
  // Guarded by the control's lock: the connection in use (login or session), and whether
  // StopSession has ended this run.
  SOCKET socket;
  bool stopped;
  volatile LONG references;
  // Nonzero while a frame is being handed on: StopSession lets that frame finish before the
  // window shows Offline, so a sign-on in flight cannot come back over it.
  volatile LONG dispatching;
};

// The thread's connections. Attach returns false (and closes the socket) when the run was
// stopped already; `publish` also makes the socket the SessionSocket. Detach undoes both,
// waiting for a send in progress, and closes the socket.
bool AttachSocket(SessionRun& run, SOCKET socket, bool publish);
void DetachSocket(SessionRun& run, SOCKET socket);
bool RunStopped(SessionRun& run);

// The thread's work: log in, then connect, sign on and receive until the end.
void RunSessionThread(SessionRun& run);
