// Starting and stopping the SessionThread, SessionSocket, and the sink that queues sends.
#include "net/connect.h"
#include "net/session_events.h"
#include "net/session_run.h"
#include "platform/scoped.h"
#include "protocol/settings.h"
#include "util/growable.h"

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

SessionRun* g_current;
uint32_t g_number;  // CurrentSessionNumber; under the state lock
SOCKET g_sessionSocket;
SessionRun* g_published;  // the run whose connection is g_sessionSocket
volatile LONG g_threadsAlive;

void Release(SessionRun* run) {
  if (InterlockedDecrement(&run->references) != 0) return;
  CloseHandle(run->stopEvent);
  delete run;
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
  // Told even after a stop: the window drops it then, as it drops every stale event.
  EventChain ended;
  ended.Add(EventKind::kSessionEnded, run->number, run->signedOn ? 1 : 0, run->end);
  QueueSessionEvents(ended);
  if (endedByItself) Release(run);  // the reference g_current held
  Release(run);
  InterlockedDecrement(&g_threadsAlive);
  return 0;
}

// A text whose window waits to hear that its bytes are on the wire: they end `end` bytes into
// the connection (counted from its first byte taken).
struct Tracked {
  uint64_t end;
  SendReceipt receipt;
};

// The bytes handed to the session socket and not yet written, in the order they were taken.
// Guarded by the send lock. A sender never waits for the network: what the socket does not
// take at once waits here, and the session thread writes it when the socket has room.
struct Outgoing {
  uint8_t* bytes;
  size_t used, written, room;
  uint64_t takenTotal, writtenTotal;  // since the connection was published
  DWORD lastTaken;                    // tick count when a frame was last taken
  DWORD lastProgress;                 // tick count when bytes were last written, or began to wait
  bool failed;                        // a write failed: the connection is gone
} g_outgoing;
// The receipts waiting, in the order of their bytes; the first `told` of them are answered.
Growable<Tracked> g_tracked;
size_t g_told;

// At most this many bytes wait at once; a frame that would go past it is refused (the sender
// tells the user), so a connection that takes nothing cannot eat the memory.
constexpr size_t kMostWaiting = 1 << 20;

// Under the send lock: tells the windows of the texts whose bytes are now all written, or,
// with `ended`, of every one still waiting that it never will be.
void AnswerReceipts(bool ended) {
  EventChain told;
  for (; g_told < g_tracked.Count(); ++g_told) {
    const Tracked& t = g_tracked[g_told];
    const bool written = t.end <= g_outgoing.writtenTotal;
    if (!written && !ended) break;
    told.Add(written ? EventKind::kTextWritten : EventKind::kTextNotSent, 0, t.receipt.conversation,
             t.receipt.entry);
  }
  if (g_told == g_tracked.Count()) {
    g_tracked.Free();
    g_told = 0;
  }
  QueueSessionEvents(told);
}

void EmptyOutgoing() {
  AnswerReceipts(true);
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
      q.writtenTotal += uint64_t(n);
      q.lastProgress = GetTickCount();
      if (g_told < g_tracked.Count()) AnswerReceipts(false);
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
    return size >= kFlapHeaderSize && Take(frame, size, nullptr);
  }
  bool SendFrames(const uint8_t* frames, size_t size, const SendReceipt* receipt) override {
    return AreWholeFrames(frames, size) && Take(frames, size, receipt);
  }

 private:
  // Queues the frames whole, or none of them when there is no room for all.
  bool Take(const uint8_t* frames, size_t size, const SendReceipt* receipt) {
    ScopedLock sending(g_locks.send);
    SOCKET socket;
    SessionRun* run;
    {
      ScopedLock hold(g_locks.state);
      socket = g_sessionSocket;
      run = g_published;
    }
    Outgoing& q = g_outgoing;
    if (socket == 0 || q.failed || !Room(size)) return false;
    if (receipt && !g_tracked.Add({q.takenTotal + size, *receipt})) return false;
    if (q.written == q.used) q.lastProgress = GetTickCount();
    CopyMemory(q.bytes + q.used, frames, size);
    // Stamped as they are queued, under the lock: the numbers reach the wire in order.
    for (size_t at = 0; at < size; at += FlapFrameSize(q.bytes + q.used + at))
      StampSequence(q.bytes + q.used + at);
    q.used += size;
    q.takenTotal += size;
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

bool StartSession(FrameHandler handler) {
  ScopedLock hold(g_locks.state);
  if (g_current) return false;  // one signing on already: a second would share its state
  HANDLE stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!stopEvent) return false;
  auto* run = new SessionRun{handler,
                             ++g_number,
                             stopEvent,
                             INVALID_SOCKET,
                             false,
                             {false},
                             2,
                             kEndDropped,
                             0,
                             WSA_INVALID_EVENT,
                             kLongestKeepAliveSeconds * 1000};
  InterlockedIncrement(&g_threadsAlive);
  HANDLE thread = CreateThread(nullptr, 0, SessionThread, run, 0, nullptr);
  if (!thread) {
    InterlockedDecrement(&g_threadsAlive);
    CloseHandle(run->stopEvent);
    delete run;
    return false;
  }
  CloseHandle(thread);
  g_current = run;
  return true;
}

void StopSession() {
  SessionRun* run;
  {
    ScopedLock sending(g_locks.send);
    ScopedLock hold(g_locks.state);
    ++g_number;  // whatever the old session still has for the windows is stale now
    run = g_current;
    g_current = nullptr;
    g_sessionSocket = 0;
    if (!run) return;
    if (g_published == run) {
      g_published = nullptr;
      EmptyOutgoing();  // texts still waiting never go: their windows hear it now
    }
    run->stopped = true;
    run->halted = true;
    SetEvent(run->stopEvent);
    // Shut, not closed: the thread still holds the handle and closes it itself, so the
    // number can never be reused under it.
    if (run->socket != INVALID_SOCKET) shutdown(run->socket, SD_BOTH);
  }
  Release(run);
}

uint32_t CurrentSessionNumber() {
  ScopedLock hold(g_locks.state);
  return g_number;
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
