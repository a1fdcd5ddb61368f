// The SessionThread's work: login to the authorization server, the session connection and
// its sign-on, then the receive loop that hands each complete channel-2 frame on, writes what
// the senders queued, keeps an idle connection alive and notices every way it can end.
#include <cstring>

#include "net/connect.h"
#include "net/login_connection.h"
#include "net/session_events.h"
#include "net/session_run.h"
#include "platform/scoped.h"
#include "protocol/block_dispatch.h"
#include "protocol/frame_stream.h"
#include "protocol/protocol_state.h"
#include "protocol/session_events.h"
#include "protocol/settings.h"
#include "util/cipher.h"

namespace {

// The end of a received block: its events go to the windows as one, so the windows show a
// block as one update; what the block said about the session is taken for the run.
void BlockDone(SessionRun& run, BlockDispatcher& dispatcher) {
  QueueSessionEvents(dispatcher.Events());
  if (dispatcher.SignedOn()) InterlockedExchange(&run.signedOn, 1);
  if (dispatcher.SaidGoodbye())
    run.end = dispatcher.GoodbyeCodeGiven() == kSignedOnElsewhere ? kEndSignedOnElsewhere : kEndDropped;
}

// Reads what the socket says is waiting into one block and feeds it on. With `drain` (the
// server has closed) it reads until nothing is left. false when the session must end: the
// connection closed, was reset or failed, or the stream stopped. `heard` is set when bytes came.
bool ReadWaiting(SessionRun& run, SOCKET socket, FrameStream& stream, BlockDispatcher& dispatcher, bool drain,
                 bool& heard) {
  for (;;) {
    u_long waiting = 0;
    if (ioctlsocket(socket, FIONREAD, &waiting) != 0) return false;
    // Nothing said to be waiting may still be news: a close or a reset shows only to recv.
    const size_t size = waiting ? waiting : 512;
    bool inStep;
    {
      ScopedHeapBlock<uint8_t> block(size);
      int got = recv(socket, reinterpret_cast<char*>(block.Get()), int(size), 0);
      if (got == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK) return true;
      if (got <= 0) return false;  // closed, reset or failed: all the same end
      heard = true;
      inStep = stream.Feed(block.Get(), size_t(got), dispatcher);
      BlockDone(run, dispatcher);
    }
    if (!inStep) return false;
    if (!drain) return true;
  }
}

// The timed duties of the loop: the limit on silence while signing on, the limit on a
// connection that takes no bytes, and the keep-alive. false when the session must end.
bool Tick(SessionRun& run, DWORD lastHeard) {
  if (!run.signedOn && GetTickCount() - lastHeard >= kAnswerSeconds * 1000) {
    run.end = kEndNoAnswer;
    return false;
  }
  if (WriteStalled()) return false;
  if (SendIdleMilliseconds() >= run.keepAliveMs) {
    uint8_t keepAlive[kCloseFrameSize];
    BuildKeepAliveFrame(keepAlive);
    if (!SessionSink().SendFrame(keepAlive, sizeof keepAlive)) return false;
  }
  return true;
}

// How long the loop may sleep before a timed duty falls due.
DWORD NextWake(SessionRun& run, DWORD lastHeard) {
  const DWORD idle = SendIdleMilliseconds(), interval = run.keepAliveMs;
  DWORD wait = idle < interval ? interval - idle : 0;
  if (!run.signedOn) {
    const DWORD silent = GetTickCount() - lastHeard, limit = kAnswerSeconds * 1000;
    const DWORD left = silent < limit ? limit - silent : 0;
    if (left < wait) wait = left;
  }
  if (BytesWaiting() && wait > 1000) wait = 1000;
  return wait;
}

void ReceiveLoop(SessionRun& run, SOCKET socket, WSAEVENT network) {
  if (WSAEventSelect(socket, network, FD_READ | FD_WRITE | FD_CLOSE) == 0) {
    PublishSocket(run, socket);
    // Bounded by the largest frame the header can describe; lives on this thread's stack.
    FrameStream stream;
    BlockDispatcher dispatcher(SessionSink(), g_settings, g_protocol, run.number, run.handler, run.halted);
    WSAEVENT events[2] = {network, run.stopEvent};
    DWORD lastHeard = GetTickCount();
    for (;;) {
      DWORD woke = WSAWaitForMultipleEvents(2, events, FALSE, NextWake(run, lastHeard), TRUE);
      if (woke == WSA_WAIT_IO_COMPLETION) continue;
      if (woke != WSA_WAIT_EVENT_0 && woke != WSA_WAIT_TIMEOUT) break;  // stopped, or the wait failed
      if (woke == WSA_WAIT_EVENT_0) {
        WSANETWORKEVENTS happened;
        if (WSAEnumNetworkEvents(socket, network, &happened) != 0) break;
        bool closed = happened.lNetworkEvents & FD_CLOSE, heard = false;
        // On a close, what arrived before it is still handed on first.
        if ((happened.lNetworkEvents & FD_READ) || closed) {
          bool goesOn = ReadWaiting(run, socket, stream, dispatcher, closed, heard);
          if (heard) lastHeard = GetTickCount();
          if (!goesOn || closed) break;
        }
      }
      // A failed write, here or by a sender, ends the session as a close does.
      if (!WriteQueued() || !Tick(run, lastHeard)) break;
    }
  }
}

void RunSession(SessionRun& run, LoginResult& login) {
  sockaddr_in address;
  if (!LookUpServer(login.SessionHost, login.SessionPort, address)) {
    run.end = kEndBadHost;
    return;
  }
  uint8_t signOn[kFlapHeaderSize + 8 + kMaxCookieSize];
  size_t size = BuildSignOnFrame(login.LoginCookie.bytes, login.LoginCookie.size, signOn, sizeof signOn);
  // The cookie is the session's key: it lives only in the sign-on frame, and that only until
  // the frame has gone out.
  WipeBytes(&login.LoginCookie, sizeof login.LoginCookie);

  SOCKET socket = NewTcpSocket();
  // Closed only after the socket is detached, when no sender can set it any more.
  run.network = WSACreateEvent();
  run.end = kEndCannotConnect;
  if (socket != INVALID_SOCKET && run.network == WSA_INVALID_EVENT) {
    closesocket(socket);
    socket = INVALID_SOCKET;
  }
  if (socket != INVALID_SOCKET && AttachSocket(run, socket)) {
    // The connection and the hello share one deadline; the sign-on has its own in the loop.
    const Deadline deadline;
    Connection connection = ConnectSocket(socket, &address, sizeof address, deadline);
    if (connection != Connection::kMade) {
      run.end = ConnectionEnd(connection);
    } else if (!RunStopped(run)) {
      const Received hello = SkipFrame(socket, deadline);
      bool sent = hello == Received::kWhole && SendAll(socket, signOn, size);
      WipeBytes(signOn, sizeof signOn);
      run.end = hello == Received::kSilent ? kEndNoAnswer : kEndDropped;
      if (sent) ReceiveLoop(run, socket, run.network);
    }
    DetachSocket(run, socket);
  }
  if (run.network != WSA_INVALID_EVENT) WSACloseEvent(run.network);
  run.network = WSA_INVALID_EVENT;
  WipeBytes(signOn, sizeof signOn);
}

}  // namespace

void RunSessionThread(SessionRun& run) {
  LoginResult login;
  // A stop while the login ran (Offline during a connect that went on) ends the run here.
  if (LogIn(run, login) && !RunStopped(run)) RunSession(run, login);
  WipeBytes(&login, sizeof login);
}
