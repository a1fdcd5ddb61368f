// The SessionThread's work: login to the authorization server, the session connection and
// its sign-on, then the receive loop that hands each complete channel-2 frame on.
#include <cstring>

#include "shell/settings.h"
#include "transport/connect.h"
#include "transport/frame_stream.h"
#include "transport/session_run.h"
#include "util/cipher.h"

namespace {

constexpr char kBadHostText[] = "Bad host name!";
constexpr char kLoginErrorText[] =
    "Login error encountered. Check that both your uin and password are correct.";
constexpr size_t kSessionHelloSize = 256;

// Shows an error box, unless the user has ended the session meanwhile: a failure caused by
// going offline is no news to them.
void Report(SessionRun& run, const char* text) {
  if (!RunStopped(run)) ShowErrorBox(run.mainWindow, text);
}

SOCKET NewTcpSocket() { return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

bool LogIn(SessionRun& run, LoginResult& result) {
  // Options may rewrite the settings while this runs; work from one copy of them.
  Settings settings;
  std::memcpy(&settings, &g_settings, sizeof settings);
  settings.LoginHost[sizeof settings.LoginHost - 1] = 0;

  sockaddr_in address;
  if (!LookUpServer(settings.LoginHost, settings.LoginPort, address)) {
    Report(run, kBadHostText);
    WipeBytes(&settings, sizeof settings);
    return false;
  }
  uint8_t frame[kLoginScratchSize];
  size_t size = BuildLoginFrame(settings.OwnUinText, settings.PasswordText, frame, sizeof frame);
  WipeBytes(&settings, sizeof settings);

  SOCKET socket = NewTcpSocket();
  bool ok = false, connected = false;
  if (socket != INVALID_SOCKET && AttachSocket(run, socket, false)) {
    connected = ConnectSocket(socket, &address, sizeof address);
    if (connected) {
      uint8_t reply[kLoginScratchSize];
      ReceiveFrame(socket, reply, sizeof reply); // the hello; nothing in it matters
      SendAll(socket, frame, size);
      size_t got = ReceiveFrame(socket, reply, sizeof reply);
      ok = got && ParseLoginReply(reply, got, result);
      WipeBytes(reply, sizeof reply); // the cookie is the session's key
      uint8_t close[kCloseFrameSize];
      BuildCloseFrame(close);
      SendAll(socket, close, sizeof close);
    }
    DetachSocket(run, socket);
  }
  WipeBytes(frame, sizeof frame); // it held the roasted password
  if (connected && !ok) Report(run, kLoginErrorText);
  return ok;
}

class Dispatcher final : public FrameConsumer {
public:
  explicit Dispatcher(SessionRun& run) : run_(run) {}
  bool OnFrame(const uint8_t* frame, size_t size) override {
    // Marked before the stop is checked, so StopSession either sees the mark or this sees
    // the stop.
    InterlockedExchange(&run_.dispatching, 1);
    bool stopped = RunStopped(run_); // offline: the rest of the block is stale
    if (!stopped && run_.dispatch) run_.dispatch(run_.mainWindow, frame, size);
    InterlockedExchange(&run_.dispatching, 0);
    return !stopped;
  }
  // After each block fed to the stream, marked like a frame: the work it finishes is the
  // block's frames' own.
  void OnBlockDone() {
    if (!run_.blockDone) return;
    InterlockedExchange(&run_.dispatching, 1);
    run_.blockDone(run_.mainWindow, RunStopped(run_));
    InterlockedExchange(&run_.dispatching, 0);
  }

private:
  SessionRun& run_;
};

// Reads what the socket says is waiting into one block and feeds it on. With `drain` (the
// server has closed) it reads until nothing is left. false when the session must end.
bool ReadWaiting(SOCKET socket, FrameStream& stream, Dispatcher& dispatcher, bool drain) {
  HANDLE heap = GetProcessHeap();
  do {
    u_long waiting = 0;
    if (ioctlsocket(socket, FIONREAD, &waiting) != 0 || waiting == 0) return true;
    void* block = HeapAlloc(heap, 0, waiting);
    if (!block) return false;
    int got = recv(socket, static_cast<char*>(block), int(waiting), 0);
    bool inStep = got <= 0 || stream.Feed(static_cast<uint8_t*>(block), size_t(got), dispatcher);
    if (got > 0) dispatcher.OnBlockDone();
    HeapFree(heap, 0, block);
    if (!inStep) return false;
    if (got <= 0) return true;
  } while (drain);
  return true;
}

void ReceiveLoop(SessionRun& run, SOCKET socket) {
  WSAEVENT network = WSACreateEvent();
  if (network == WSA_INVALID_EVENT) return;
  if (WSAEventSelect(socket, network, FD_READ | FD_CLOSE) == 0) {
    // Bounded by the largest frame the header can describe; lives on this thread's stack.
    FrameStream stream;
    Dispatcher dispatcher(run);
    WSAEVENT events[2] = {network, run.stopEvent};
    for (;;) {
      DWORD woke = WSAWaitForMultipleEvents(2, events, FALSE, WSA_INFINITE, TRUE);
      if (woke == WSA_WAIT_IO_COMPLETION) continue;
      if (woke != WSA_WAIT_EVENT_0) break; // stopped, or the wait itself failed
      WSANETWORKEVENTS happened;
      if (WSAEnumNetworkEvents(socket, network, &happened) != 0) break;
      bool closed = happened.lNetworkEvents & FD_CLOSE;
      // On a close, what arrived before it is still handed on first.
      if ((happened.lNetworkEvents & FD_READ) || closed)
        if (!ReadWaiting(socket, stream, dispatcher, closed)) break;
      if (closed) break;
    }
  }
  WSACloseEvent(network);
}

void RunSession(SessionRun& run, LoginResult& login) {
  sockaddr_in address;
  if (!LookUpServer(login.SessionHost, login.SessionPort, address)) {
    Report(run, kBadHostText);
    return;
  }
  uint8_t signOn[kFlapHeaderSize + 8 + kMaxCookieSize];
  size_t size = BuildSignOnFrame(login.LoginCookie.bytes, login.LoginCookie.size, signOn, sizeof signOn);
  // The cookie is the session's key: it lives only in the sign-on frame, and that only until
  // the frame has gone out.
  WipeBytes(&login.LoginCookie, sizeof login.LoginCookie);

  SOCKET socket = NewTcpSocket();
  if (socket != INVALID_SOCKET && AttachSocket(run, socket, true)) {
    if (ConnectSocket(socket, &address, sizeof address)) {
      uint8_t hello[kSessionHelloSize];
      ReceiveFrame(socket, hello, sizeof hello);
      SessionSink().SendFrame(signOn, size);
      WipeBytes(signOn, sizeof signOn);
      ReceiveLoop(run, socket);
    }
    DetachSocket(run, socket);
  }
  WipeBytes(signOn, sizeof signOn);
}

} // namespace

void RunSessionThread(SessionRun& run) {
  LoginResult login;
  if (LogIn(run, login)) RunSession(run, login);
  WipeBytes(&login, sizeof login);
}
