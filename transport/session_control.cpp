// Starting and stopping the SessionThread, SessionSocket, and the sink that serializes sends.
#include "transport/connect.h"
#include "transport/session_run.h"

namespace {

// One lock for the run's state (held briefly), one for sends (held for a whole frame), so a
// frame is never cut by another thread's frame and a socket is never closed under a send.
struct Locks {
  CRITICAL_SECTION state;
  CRITICAL_SECTION send;
  Locks() {
    InitializeCriticalSection(&state);
    InitializeCriticalSection(&send);
  }
} g_locks;

struct Hold {
  explicit Hold(CRITICAL_SECTION& lock) : lock_(lock) { EnterCriticalSection(&lock_); }
  ~Hold() { LeaveCriticalSection(&lock_); }
  CRITICAL_SECTION& lock_;
};

// 10 ms each: how long Offline waits at most for a frame in progress.
constexpr int kDispatchWaitRounds = 300;

SessionRun* g_current;
SOCKET g_sessionSocket;
volatile LONG g_threadsAlive;

void Release(SessionRun* run) {
  if (InterlockedDecrement(&run->references) != 0) return;
  CloseHandle(run->stopEvent);
  HeapFree(GetProcessHeap(), 0, run);
}

DWORD WINAPI SessionThread(void* parameter) {
  SessionRun* run = static_cast<SessionRun*>(parameter);
  RunSessionThread(*run);
  bool endedByItself;
  {
    Hold hold(g_locks.state);
    endedByItself = g_current == run;
    if (endedByItself) g_current = nullptr;
  }
  if (endedByItself) {
    PostMessageA(run->mainWindow, UM_SESSIONENDED, 0, 0);
    Release(run); // the reference g_current held
  }
  Release(run);
  InterlockedDecrement(&g_threadsAlive);
  return 0;
}

class SocketSink final : public FrameSink {
public:
  bool SendFrame(const uint8_t* frame, size_t size) override {
    Hold sending(g_locks.send);
    SOCKET socket;
    {
      Hold hold(g_locks.state);
      socket = g_sessionSocket;
    }
    return socket != 0 && SendAll(socket, frame, size);
  }
} g_sink;

} // namespace

FrameSink& SessionSink() { return g_sink; }

SOCKET SessionSocket() {
  Hold hold(g_locks.state);
  return g_sessionSocket;
}

bool SessionCurrent() {
  Hold hold(g_locks.state);
  return g_current != nullptr;
}

long SessionThreadsAlive() { return InterlockedCompareExchange(&g_threadsAlive, 0, 0); }

bool StartSession(HWND mainWindow, SessionDispatch dispatch, SessionBlockDone blockDone) {
  Hold hold(g_locks.state);
  if (g_current) return false; // one signing on already: a second would share its state
  // From the process heap: the C++ allocator would bring the runtime's error reporting along.
  auto* run = static_cast<SessionRun*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SessionRun)));
  if (!run) return false;
  *run = {mainWindow, dispatch, blockDone, CreateEventA(nullptr, TRUE, FALSE, nullptr), INVALID_SOCKET, false, 2, 0};
  InterlockedIncrement(&g_threadsAlive);
  HANDLE thread = CreateThread(nullptr, 0, SessionThread, run, 0, nullptr);
  if (!thread) {
    InterlockedDecrement(&g_threadsAlive);
    CloseHandle(run->stopEvent);
    HeapFree(GetProcessHeap(), 0, run);
    return false;
  }
  CloseHandle(thread);
  g_current = run;
  return true;
}

void StopSession() {
  SessionRun* run;
  {
    Hold hold(g_locks.state);
    run = g_current;
    g_current = nullptr;
    g_sessionSocket = 0;
    if (!run) return;
    run->stopped = true;
    SetEvent(run->stopEvent);
    // Shut, not closed: the thread still holds the handle and closes it itself, so the
    // number can never be reused under it.
    if (run->socket != INVALID_SOCKET) shutdown(run->socket, SD_BOTH);
  }
  // A frame being handed on may be asking this thread for window work; serve those requests
  // until it is done (bounded, in case a handler sits in a dialog).
  for (int i = 0; i < kDispatchWaitRounds && InterlockedCompareExchange(&run->dispatching, 0, 0); ++i) {
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_SENDMESSAGE);
    MSG message;
    PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
  }
  Release(run);
}

bool AttachSocket(SessionRun& run, SOCKET socket, bool publish) {
  {
    Hold hold(g_locks.state);
    if (!run.stopped) {
      run.socket = socket;
      if (publish) g_sessionSocket = socket;
      return true;
    }
  }
  closesocket(socket);
  return false;
}

void DetachSocket(SessionRun& run, SOCKET socket) {
  {
    Hold sending(g_locks.send);
    Hold hold(g_locks.state);
    run.socket = INVALID_SOCKET;
    if (g_sessionSocket == socket) g_sessionSocket = 0; // never one a newer session set
  }
  closesocket(socket);
}

bool RunStopped(SessionRun& run) {
  Hold hold(g_locks.state);
  return run.stopped;
}
