// Starting and stopping the SessionThread, SessionSocket, and the sink that queues sends.
#include "net/connect.h"
#include "net/session_run.h"
#include "platform/scoped.h"
#include "protocol/settings.h"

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

// 10 ms each: how long Offline waits at most for a frame in progress.
constexpr int kDispatchWaitRounds = 300;

SessionRun* g_current;
SOCKET g_sessionSocket;
SessionRun* g_published;  // the run whose connection is g_sessionSocket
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
    ScopedLock hold(g_locks.state);
    endedByItself = g_current == run;
    if (endedByItself) g_current = nullptr;
  }
  if (endedByItself) {
    PostMessageA(run->mainWindow, UM_SESSIONENDED, run->end, run->signedOn ? 1 : 0);
    Release(run);  // the reference g_current held
  }
  Release(run);
  InterlockedDecrement(&g_threadsAlive);
  return 0;
}

// The bytes handed to the session socket and not yet written, in the order they were taken.
// Guarded by the send lock. A sender never waits for the network: what the socket does not
// take at once waits here, and the session thread writes it when the socket has room.
struct Outgoing {
  uint8_t* bytes;
  size_t used, written, room;
  DWORD lastTaken;     // tick count when a frame was last taken
  DWORD lastProgress;  // tick count when bytes were last written, or began to wait
  bool failed;         // a write failed: the connection is gone
} g_outgoing;

// At most this many bytes wait at once; a frame that would go past it is refused (the sender
// tells the user), so a connection that takes nothing cannot eat the memory.
constexpr size_t kMostWaiting = 1 << 20;

void EmptyOutgoing() {
  if (g_outgoing.bytes) HeapFree(GetProcessHeap(), 0, g_outgoing.bytes);
  g_outgoing = {};
  g_outgoing.lastTaken = g_outgoing.lastProgress = GetTickCount();
}

bool Room(size_t size) {
  Outgoing& q = g_outgoing;
  if (q.written == q.used) q.written = q.used = 0;
  if (q.used - q.written + size > kMostWaiting) return false;
  if (q.used + size <= q.room) return true;
  if (q.written > 0) {  // move the waiting bytes to the front first
    MoveMemory(q.bytes, q.bytes + q.written, q.used - q.written);
    q.used -= q.written;
    q.written = 0;
    if (q.used + size <= q.room) return true;
  }
  size_t room = q.room ? q.room : 8192;
  while (room < q.used + size) room *= 2;
  HANDLE heap = GetProcessHeap();
  void* grown = q.bytes ? HeapReAlloc(heap, 0, q.bytes, room) : HeapAlloc(heap, 0, room);
  if (!grown) return false;
  q.bytes = static_cast<uint8_t*>(grown);
  q.room = room;
  return true;
}

// Under the send lock: writes what the socket takes now.
bool Write(SOCKET socket) {
  Outgoing& q = g_outgoing;
  while (!q.failed && q.written < q.used) {
    int n = send(socket, reinterpret_cast<const char*>(q.bytes + q.written), int(q.used - q.written), 0);
    if (n > 0) {
      q.written += size_t(n);
      q.lastProgress = GetTickCount();
    } else if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) {
      break;  // the session thread goes on when the socket reports room
    } else {
      q.failed = true;
    }
  }
  return !q.failed;
}

class SocketSink final : public FrameSink {
 public:
  bool SendFrame(const uint8_t* frame, size_t size) override {
    ScopedLock sending(g_locks.send);
    SOCKET socket;
    SessionRun* run;
    {
      ScopedLock hold(g_locks.state);
      socket = g_sessionSocket;
      run = g_published;
    }
    Outgoing& q = g_outgoing;
    if (socket == 0 || q.failed || size < kFlapHeaderSize || !Room(size)) return false;
    if (q.written == q.used) q.lastProgress = GetTickCount();
    CopyMemory(q.bytes + q.used, frame, size);
    // Stamped as it is queued, under the lock: the numbers reach the wire in order.
    StampSequence(q.bytes + q.used);
    q.used += size;
    q.lastTaken = GetTickCount();
    if (Write(socket)) return true;
    if (run) WSASetEvent(run->network);  // the loop ends the session
    return false;
  }
} g_sink;

}  // namespace

FrameSink& SessionSink() { return g_sink; }

SOCKET SessionSocket() {
  ScopedLock hold(g_locks.state);
  return g_sessionSocket;
}

bool SessionCurrent() {
  ScopedLock hold(g_locks.state);
  return g_current != nullptr;
}

long SessionThreadsAlive() { return InterlockedCompareExchange(&g_threadsAlive, 0, 0); }

bool StartSession(HWND mainWindow, SessionDispatch dispatch, SessionBlockDone blockDone) {
  ScopedLock hold(g_locks.state);
  if (g_current) return false;  // one signing on already: a second would share its state
  // From the process heap: the C++ allocator would bring the runtime's error reporting along.
  auto* run = static_cast<SessionRun*>(HeapAlloc(GetProcessHeap(), 0, sizeof(SessionRun)));
  if (!run) return false;
  *run = {mainWindow,
          dispatch,
          blockDone,
          CreateEventA(nullptr, TRUE, FALSE, nullptr),
          INVALID_SOCKET,
          false,
          2,
          0,
          kEndDropped,
          0,
          0,
          WSA_INVALID_EVENT,
          kLongestKeepAliveSeconds * 1000};
  InterlockedIncrement(&g_threadsAlive);
  HANDLE thread = CreateThread(nullptr, 0, SessionThread, run, 0, &run->threadId);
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
    ScopedLock hold(g_locks.state);
    run = g_current;
    g_current = nullptr;
    g_sessionSocket = 0;
    if (!run) return;
    if (g_published == run) g_published = nullptr;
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

bool AttachSocket(SessionRun& run, SOCKET socket) {
  {
    ScopedLock hold(g_locks.state);
    if (!run.stopped) {
      run.socket = socket;
      return true;
    }
  }
  closesocket(socket);
  return false;
}

void PublishSocket(SessionRun& run, SOCKET socket) {
  ScopedLock sending(g_locks.send);
  ScopedLock hold(g_locks.state);
  if (run.stopped) return;
  EmptyOutgoing();
  g_sessionSocket = socket;
  g_published = &run;
}

void DetachSocket(SessionRun& run, SOCKET socket) {
  {
    ScopedLock sending(g_locks.send);
    ScopedLock hold(g_locks.state);
    run.socket = INVALID_SOCKET;
    if (g_published == &run) {
      g_published = nullptr;
      EmptyOutgoing();
    }
    if (g_sessionSocket == socket) g_sessionSocket = 0;  // never one a newer session set
  }
  closesocket(socket);
}

bool RunStopped(SessionRun& run) {
  ScopedLock hold(g_locks.state);
  return run.stopped;
}

bool WriteQueued() {
  ScopedLock sending(g_locks.send);
  SOCKET socket = SessionSocket();
  return socket != 0 && Write(socket);
}

DWORD SendIdleMilliseconds() {
  ScopedLock sending(g_locks.send);
  return GetTickCount() - g_outgoing.lastTaken;
}

bool BytesWaiting() {
  ScopedLock sending(g_locks.send);
  return g_outgoing.written < g_outgoing.used;
}

bool WriteStalled() {
  ScopedLock sending(g_locks.send);
  return g_outgoing.written < g_outgoing.used &&
         GetTickCount() - g_outgoing.lastProgress >= kAnswerSeconds * 1000;
}

void SessionSignedOn() {
  ScopedLock hold(g_locks.state);
  // Only the current run's own thread: a stopped one may still be finishing a frame.
  if (!g_current || g_current->threadId != GetCurrentThreadId()) return;
  InterlockedExchange(&g_current->signedOn, 1);
  PostMessageA(g_current->mainWindow, UM_SESSIONSIGNEDON, 0, 0);
}
