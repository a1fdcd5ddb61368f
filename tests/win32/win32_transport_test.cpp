// The connection code on real sockets: login, sign-on and the receive loop against loopback
// servers the tests run, directly and through a SOCKS4 proxy; the boxes; Offline; the sink.
#include <gtest/gtest.h>

#include <cstdio>

#include "shell/settings.h"
#include "tests/win32/win32_transport_support.h"
#include "transport/login.h"

namespace {

// Drives the client's connection code against small servers that the tests script on loopback
// ports, mostly on a thread of their own. In a typical session test g_settings points at a login
// listener, StartSession runs the client, and the test thread pumps messages while the server
// answers the login with the port of a second listener and reads the sign-on frame there. Frames
// handed on collect in g_frames; how the session ended is read from SessionWindow's static
// members. Fresh is declared before the servers, so it is destroyed after them and waits out the
// session thread. The ConnectSocket tests call the connector directly, with no session or window.
WinsockUp g_winsock;

// Guards g_frames, which the dispatch callback fills while a test may be polling it through
// Frames().
std::mutex g_framesMutex;
std::vector<Bytes> g_frames;

// The dispatch callback most tests give to StartSession. It copies the bytes, so a recorded frame
// does not depend on the session's buffer after the call returns.
void RecordFrame(HWND, const uint8_t* frame, size_t size) {
  std::lock_guard<std::mutex> l(g_framesMutex);
  g_frames.emplace_back(frame, frame + size);
}
// Returns a copy taken under the lock, so a test can compare the frames while the session may
// still be adding to them.
std::vector<Bytes> Frames() {
  std::lock_guard<std::mutex> l(g_framesMutex);
  return g_frames;
}

// Gives each test an empty frame list and a window for the session. A loop over cases builds one
// per pass, so frames from one case cannot show up in the next.
struct Fresh {
  Fresh() {
    std::lock_guard<std::mutex> l(g_framesMutex);
    g_frames.clear();
  }
  // The body runs before the window member is destroyed, so the window outlives the session
  // thread. Without the wait, a thread from one test could still be counted, or still post, during
  // the next.
  ~Fresh() {
    StopSession();
    PumpUntil([] { return SessionThreadsAlive() == 0; });
  }
  SessionWindow window;
};

// Waits for both signs of an end: the thread has counted itself out and the window has been told.
// The second arrives as a message, so the wait has to pump. The argument is not read, because
// `ended` is static.
bool Ended(SessionWindow&) {
  return PumpUntil([&] { return SessionThreadsAlive() == 0 && SessionWindow::ended > 0; });
}

} // namespace

// First in this program: the login's frames carry the first sequence numbers of the process.
TEST(Session, LogsInSignsOnAndHandsOnEveryChannel2FrameInOrder) {
  Fresh fresh;
  Listener login, session;
  UseSettings(login.Port());
  Bytes a = SnacFrame(3, 20), b = SnacFrame(0x18, 0), c = SnacFrame(7, 400), keepAlive = Flap(5, {});
  Bytes stream = Cat({a, keepAlive, b, c});
  Seen seen;
  std::thread server([&] {
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    // Cut in the middle of a header and in the middle of a frame.
    SendBytes(s, Bytes(stream.begin(), stream.begin() + 30));
    // The pause lets the first piece be read by itself; sent back to back, the pieces could merge
    // and the cuts would test nothing.
    Sleep(50);
    SendBytes(s, Bytes(stream.begin() + 30, stream.begin() + 40));
    Sleep(50);
    SendBytes(s, Bytes(stream.begin() + 40, stream.end()));
    // Keeps the last bytes and the close apart. The case where they arrive together has its own
    // test, ReadAndCloseInOneWakeUpHandOnTheFramesFirst.
    Sleep(50);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();

  // 131 is the 6-byte header plus 125 bytes of data, the length the next check finds in the
  // header. The data opens with 4 bytes that are not compared, so the first TLV starts at 10 and
  // takes 4 + 5 = 9 bytes, up to 19.
  ASSERT_EQ(seen.login.size(), 131u);
  EXPECT_EQ(Bytes(seen.login.begin(), seen.login.begin() + 6), (Bytes{0x2A, 1, 0, 1, 0, 125}));
  EXPECT_EQ(Bytes(seen.login.begin() + 10, seen.login.begin() + 19), Tlv(1, Text("12345")));
  EXPECT_EQ(seen.close, (Bytes{0x2A, 4, 0, 2, 0, 0}));
  // The length 0x0108 is 264: 4 bytes of version, a 4-byte TLV header and a 256-byte cookie. The
  // sequence numbers run 1, 2, 3 over login, close and sign-on, although the sign-on goes out on
  // another connection.
  EXPECT_EQ(seen.signOn, Cat({{0x2A, 1, 0, 3, 0x01, 0x08, 0, 0, 0, 1}, Tlv(6, kCookie)}));
  // The channel 5 frame sent between a and b is missing here: the session consumes it and does not
  // hand it on.
  EXPECT_EQ(Frames(), (std::vector<Bytes>{a, b, c}));
  EXPECT_EQ(SessionSocket(), 0u);
}

TEST(Session, ThroughTheProxyWithReplyAndFirstFrameTogether) {
  Fresh fresh;
  Listener proxy;
  // Nothing needs to listen on 5190: with the proxy on, the client connects to the proxy and only
  // names this port in its request.
  UseSettings(5190);
  g_settings.Socks4Enabled = 1;
  g_settings.Socks4Address = 0x7F000001;
  g_settings.Socks4Port = proxy.Port();
  Bytes frame = SnacFrame(3, 6);
  Bytes requests[2];
  Seen seen;
  std::thread server([&] {
    uint8_t request[9];
    SOCKET c = proxy.Accept();
    ReceiveExactly(c, request, 9);
    requests[0].assign(request, request + 9);
    // The 8-byte grant and the server's hello go out in one send. A connector that read past the
    // eighth byte and dropped the rest would lose the hello, and the login would stall.
    SendBytes(c, Cat({{0, 0x5A, 1, 2, 3, 4, 5, 6}, ServerHello()}));
    // The last argument says the hello has already been sent, so ServeLogin must not send a second
    // one. GreetSession takes the same flag below.
    ServeLogin(c, LoginReply(5191), seen, true);
    SOCKET s = proxy.Accept();
    ReceiveExactly(s, request, 9);
    requests[1].assign(request, request + 9);
    SendBytes(s, Cat({{0, 0x5A, 0, 0, 0, 0, 0, 0}, ServerHello()}));
    GreetSession(s, seen, true);
    SendBytes(s, frame);
    Sleep(50);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  // A SOCKS4 connect request: version 4, command 1, port, address, and a zero that ends an empty
  // user id. 0x1446 is 5190 from the settings; 0x1447 in the second request is 5191, taken from
  // the login reply.
  EXPECT_EQ(requests[0], (Bytes{4, 1, 0x14, 0x46, 127, 0, 0, 1, 0}));
  EXPECT_EQ(requests[1], (Bytes{4, 1, 0x14, 0x47, 127, 0, 0, 1, 0}));
  EXPECT_EQ(seen.login.size(), 131u);
  EXPECT_EQ(seen.signOn.size(), 270u);
  EXPECT_EQ(Frames(), (std::vector<Bytes>{frame}));
}

// Covers how the 8-byte proxy reply is read. In the first case the pieces hold 1, 3 and 6 bytes,
// so the reply ends inside the third one; X and Y behind it, and the Z sent later, must still be
// there for the caller to read.
TEST(ConnectSocket, ProxyRepliesAndFailures) {
  struct Case {
    const char* name;
    std::vector<Bytes> pieces; // what the proxy sends, one send each
    bool ok;
    Bytes after; // what the caller then reads
  } cases[] = {
      {"granted, in pieces", {{0x00}, {0x5A, 9, 9}, {9, 9, 9, 9, 'X', 'Y'}, {'Z'}}, true, {'X', 'Y', 'Z'}},
      {"granted, whole", {{0x00, 0x5A, 0, 0, 0, 0, 0, 0, 'X', 'Y', 'Z'}}, true, {'X', 'Y', 'Z'}},
      {"refused", {{0x00, 0x5B, 0, 0, 0, 0, 0, 0}}, false, {}},
      {"closed before the reply is complete", {{0x00, 0x5A, 0}}, false, {}},
  };
  for (const Case& c : cases) {
    BoxWatcher boxes("Tovi - Error");
    Listener proxy;
    g_settings = {};
    g_settings.Socks4Enabled = 1;
    g_settings.Socks4Address = 0x7F000001;
    g_settings.Socks4Port = proxy.Port();
    Bytes request;
    std::thread server([&] {
      SOCKET s = proxy.Accept();
      uint8_t r[9];
      ReceiveExactly(s, r, 9);
      request.assign(r, r + 9);
      for (const Bytes& p : c.pieces) {
        SendBytes(s, p);
        // Spaces the sends so that the pieces tend to arrive as separate reads.
        Sleep(30);
      }
      // After a grant the server waits for the client to close, so the connection stays up while
      // the client reads the three bytes that follow the reply.
      if (c.ok) PeerClosed(s);
      closesocket(s);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(0x0A000001);
    target.sin_port = htons(5190);
    Connection made = ConnectSocket(client, &target, sizeof target);
    bool ok = made == Connection::kMade;
    EXPECT_EQ(made, c.ok ? Connection::kMade : Connection::kProxyFailed) << c.name;
    // ConnectSocket overwrites the caller's address with the proxy's, on success and on failure
    // alike. A caller that needs the real target again must keep its own copy.
    EXPECT_EQ(ntohs(target.sin_port), proxy.Port()) << c.name;
    if (ok) {
      uint8_t after[3] = {};
      EXPECT_TRUE(ReceiveExactly(client, after, 3)) << c.name;
      EXPECT_EQ(Bytes(after, after + 3), c.after) << c.name;
    }
    closesocket(client);
    server.join();
    EXPECT_EQ(request, (Bytes{4, 1, 0x14, 0x46, 10, 0, 0, 1, 0})) << c.name;
    // The window tells the user, for the attempts the user started; the connector never does.
    EXPECT_TRUE(boxes.Texts().empty()) << c.name;
  }
}

// The same closed port is tried first as the proxy and then as the server, to show that the result
// tells the two apart: kProxyFailed against kFailed.
TEST(ConnectSocket, UnreachableProxyOrServerFails) {
  const uint16_t unused = ClosedPort();
  g_settings = {};
  g_settings.Socks4Enabled = 1;
  g_settings.Socks4Address = 0x7F000001;
  g_settings.Socks4Port = unused;
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kProxyFailed);
  closesocket(client);

  g_settings.Socks4Enabled = 0;
  client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  target.sin_port = htons(unused);
  EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kFailed);
  closesocket(client);
}

// The setting is compared with 1 and not taken as a truth value, so 2 means a direct connection
// just as 0 does.
TEST(ConnectSocket, OnlyTheValueOneSelectsTheProxy) {
  for (uint32_t enabled : {0u, 2u}) {
    Listener server;
    g_settings = {};
    g_settings.Socks4Enabled = enabled;
    g_settings.Socks4Address = 0x7F000001;
    g_settings.Socks4Port = 1; // would fail if used
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(server.Port());
    EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kMade) << enabled;
    SOCKET s = server.Accept();
    closesocket(client);
    char c;
    // The client has already closed, so recv returns at once: 0 for a close with no bytes before
    // it, 1 if a proxy request had been sent.
    EXPECT_EQ(recv(s, &c, 1, 0), 0) << "nothing is sent on a direct connection";
    closesocket(s);
  }
}

// Names under .invalid are reserved and do not resolve, so the first case fails at the lookup and
// the second at the connect. Each has its own SessionEnd, and neither counts as signed on.
TEST(Session, BadHostNameOrAClosedPortEndsAndSaysWhy) {
  const uint16_t closed = ClosedPort();
  const struct {
    const char* host;
    uint16_t port;
    SessionEnd end;
  } cases[] = {{"no-such-host.invalid", 5190, kEndBadHost}, {"127.0.0.1", closed, kEndCannotConnect}};
  for (const auto& c : cases) {
    Fresh fresh;
    BoxWatcher boxes("Tovi - Error");
    UseSettings(c.port, c.host);
    ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.host;
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.host;
    EXPECT_EQ(SessionWindow::lastSignedOn, 0) << c.host;
    EXPECT_TRUE(boxes.Texts().empty()) << "the window shows the box, not the session thread";
  }
}

// Builds the channel 4 frame with which a server turns a login down. TLV 8 carries the code high
// byte first, so 0x0018 is sent as 00 18.
Bytes Refusal(uint16_t code) {
  return Flap(4, Cat({Tlv(1, Text("12345")), Tlv(4, Text("http://x")), Tlv(8, {uint8_t(code >> 8), uint8_t(code)})}));
}

// Checks how a login reply maps to a SessionEnd: codes 1, 4 and 5 are refusals, 0x18 and 0x1D are
// rate limits, and any other code tried here, or a malformed reply, is kEndLoginFailed. The
// cut-off reply announces 40 bytes of data and delivers 2.
TEST(Session, RefusedLoginSendsTheCloseFrameAndSaysWhy) {
  const struct {
    const char* name;
    Bytes reply;
    SessionEnd end;
    bool closeReadable; // false where the client leaves unread bytes, so its close may reset
  } cases[] = {
      {"wrong password", Refusal(0x0005), kEndLoginRefused, true},
      {"unknown Uin", Refusal(0x0001), kEndLoginRefused, true},
      {"bad Uin", Refusal(0x0004), kEndLoginRefused, true},
      {"rate limit", Refusal(0x0018), kEndRateLimited, true},
      {"rate limit, reconnecting too fast", Refusal(0x001D), kEndRateLimited, true},
      {"another code", Refusal(0x0011), kEndLoginFailed, true},
      {"an error code too short to read", Flap(4, Cat({Tlv(1, Text("12345")), Tlv(8, {0x18})})), kEndLoginFailed, true},
      {"address without ':'", Flap(4, Cat({Tlv(1, Text("12345")), Tlv(5, Text("127.0.0.1")), Tlv(6, kCookie)})),
       kEndLoginFailed, true},
      {"closed before the reply is whole", Bytes{0x2A, 4, 0, 1, 0, 40, 0, 1}, kEndLoginFailed, true},
      {"larger than the scratch", Flap(4, Cat({Tlv(5, Text("127.0.0.1:1")), Tlv(6, Bytes(600, 1))})), kEndLoginFailed,
       false},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    Listener login;
    UseSettings(login.Port());
    Bytes close;
    std::thread server([&] {
      SOCKET s = login.Accept();
      SendBytes(s, ServerHello());
      ReadFrameBytes(s);
      SendBytes(s, c.reply);
      // Closes only the sending half. The client sees the end of the stream, so a reply cut short
      // fails at once, while its close frame can still be read here.
      shutdown(s, SD_SEND);
      if (c.closeReadable) close = ReadFrameBytes(s);
      // Waits for the client's own close before the socket goes, so the server is not the one to
      // cut the exchange short.
      PeerClosed(s);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    server.join();
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.name;
    if (c.closeReadable) {
      EXPECT_EQ(Bytes(close.begin(), close.begin() + 2), (Bytes{0x2A, 4})) << c.name;
    }
    EXPECT_TRUE(Frames().empty()) << c.name;
  }
}

// A receive loop that acted on the close before draining the socket would lose both frames, since
// nothing separates them from the close.
TEST(Session, ReadAndCloseInOneWakeUpHandOnTheFramesFirst) {
  Fresh fresh;
  Listener login, session;
  UseSettings(login.Port());
  Bytes a = SnacFrame(0x13, 50), b = SnacFrame(0x0B, 2);
  std::thread server([&] {
    Seen seen;
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    SendBytes(s, Cat({a, b}));
    closesocket(s); // data and close arrive together
  });
  ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{a, b}));
  EXPECT_EQ(SessionSocket(), 0u);
  EXPECT_FALSE(SessionCurrent());
}

// Covers the end the user asks for. StopSession clears the socket and the current session before
// it returns; the thread finishes a little later, and the window gets no end message because it
// did not lose the session.
TEST(Session, OfflineEndsTheThreadWithoutTellingTheWindow) {
  Fresh fresh;
  Listener login, session;
  UseSettings(login.Port());
  std::atomic<bool> shut{false};
  Bytes a = SnacFrame(3, 4);
  std::thread server([&] {
    Seen seen;
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    SendBytes(s, a);
    shut = PeerClosed(s);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
  // Waits until a frame has come through, so the stop hits a session in its receive loop and not
  // one still logging in.
  EXPECT_TRUE(PumpUntil([] { return Frames().size() == 1; }));
  EXPECT_NE(SessionSocket(), 0u);
  EXPECT_FALSE(StartSession(fresh.window.Handle(), RecordFrame)) << "one session at a time";
  StopSession();
  EXPECT_EQ(SessionSocket(), 0u);
  EXPECT_FALSE(SessionCurrent());
  EXPECT_TRUE(PumpUntil([] { return SessionThreadsAlive() == 0; }));
  server.join();
  EXPECT_TRUE(shut);
  PumpPending(); // the thread would have posted before it counted itself out
  EXPECT_EQ(SessionWindow::ended, 0);
}

// A sender needs no check of its own for a session: the sink answers false when there is none.
TEST(SessionSink, WithoutASessionNothingIsSent) {
  const uint8_t frame[6] = {0x2A, 2, 0, 0, 0, 0};
  EXPECT_FALSE(SessionSink().SendFrame(frame, sizeof frame));
}

namespace {
// Checks the frames the server reads: each whole (one fill byte throughout its data) and each
// carrying the sequence number after the one before.
struct Uniform : FrameConsumer {
  // Counters instead of assertions, because OnFrame runs on the server thread; the test reads them
  // after joining it.
  size_t frames = 0, broken = 0, outOfOrder = 0;
  uint16_t last = 0;
  bool OnFrame(const uint8_t* frame, size_t size) override {
    const uint16_t sequence = GetBe16(frame + 2);
    // The first frame has no predecessor and is not compared. The cast makes 65535 followed by 0
    // count as in order.
    if (frames++ > 0 && sequence != uint16_t(last + 1)) ++outOfOrder;
    last = sequence;
    // Byte 6 is the first after the header and sets the value the rest must match. A frame with
    // one data byte or none has nothing to compare.
    for (size_t i = 7; i < size; ++i)
      if (frame[i] != frame[6]) {
        ++broken;
        break;
      }
    return true;
  }
};

// A session server that has signed the client on, for the tests below.
struct SignedOn {
  Listener login, session;
  SOCKET socket = INVALID_SOCKET;
  Seen seen;
  std::thread server;
  // Returns once the session is up. It uses EXPECT because gtest's ASSERT macros cannot be used in
  // a constructor, so a failure here is recorded and the test body still runs.
  explicit SignedOn(HWND window, SessionDispatch dispatch = RecordFrame, bool smallWindow = false) {
    UseSettings(login.Port());
    // Set on the listener before the client connects, since the window is agreed while the
    // connection is being made.
    if (smallWindow) session.SmallReceiveWindow();
    std::atomic<bool> up{false};
    server = std::thread([&] {
      ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
      socket = session.Accept();
      GreetSession(socket, seen);
      up = true;
    });
    EXPECT_TRUE(StartSession(window, dispatch));
    // Waits for both sides: `up` says the server has read the sign-on frame, and SessionSocket
    // says the client has published its socket. The join that follows is what lets the thread use
    // the local `up` by reference.
    EXPECT_TRUE(PumpUntil([&] { return up.load() && SessionSocket() != 0; }));
    server.join();
  }
  ~SignedOn() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }
  // The sequence number in bytes 2 and 3 of the sign-on frame; the first frame sent through the
  // sink carries the next one.
  uint16_t SignOnSequence() const { return GetBe16(seen.signOn.data() + 2); }
};

// As the sign-on's end does: the session counts as signed on from its first frame.
void SignOnAtFirstFrame(HWND window, const uint8_t* frame, size_t size) {
  RecordFrame(window, frame, size);
  SessionSignedOn();
}

// Pumps until the session has ended, for up to `seconds`.
bool EndedWithin(int seconds) {
  // PumpUntil gives up after a time of its own, so a long wait repeats it: 60 seconds makes 60 /
  // 20 + 1 = 4 rounds, 120 makes 7.
  for (int i = 0; i < seconds / 20 + 1; ++i)
    if (PumpUntil([] { return SessionThreadsAlive() == 0 && SessionWindow::ended > 0; })) return true;
  return false;
}

void Reset(SOCKET s) {
  linger now = {1, 0}; // a zero linger time makes the close a reset
  setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
  closesocket(s);
}
} // namespace

// Two threads offer 160 frames of 60006 bytes, about 9.6 MB, to a server that starts reading late.
// This forces partial writes, where a second sender could slip its bytes into the middle of the
// first one's frame.
TEST(SessionSink, WholeFramesInSequenceOrderFromTwoThreadsWhileTheSocketIsFull) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle());
  constexpr int kEach = 80;
  constexpr size_t kPayload = 60000;
  std::atomic<bool> sendersDone{false};
  std::atomic<int> accepted{0};
  auto stream = std::make_unique<FrameStream>();
  Uniform seen;
  std::thread server([&] {
    Sleep(500); // let the senders fill the socket, so their writes come out partial
    char buffer[8192];
    // The count is final only once both senders are done, so sendersDone is tested first; before
    // that, equal numbers would mean only that the reader had caught up.
    while (!(sendersDone && seen.frames == size_t(accepted))) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(live.socket, &readable);
      timeval limit = {1, 0};
      // The one-second limit brings the loop back to look at sendersDone. Without it, a lost frame
      // would leave the thread blocked and the join below would hang.
      if (select(0, &readable, nullptr, nullptr, &limit) != 1) {
        if (sendersDone) break; // nothing more is coming
        continue;
      }
      int n = recv(live.socket, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (!stream->Feed(reinterpret_cast<uint8_t*>(buffer), size_t(n), seen)) break; // interleaved
    }
  });
  std::atomic<DWORD> longestSend{0};
  auto sender = [&](uint8_t fill) {
    // All copies carry the same header, so the rising sequence numbers the server checks must be
    // put in by the sink.
    Bytes frame = Flap(2, Bytes(kPayload, fill));
    for (int i = 0; i < kEach; ++i) {
      DWORD before = GetTickCount();
      if (SessionSink().SendFrame(frame.data(), frame.size())) ++accepted;
      DWORD took = GetTickCount() - before;
      if (took > longestSend) longestSend = took;
    }
  };
  std::thread one(sender, 0x11), two(sender, 0x22);
  one.join();
  two.join();
  sendersDone = true;
  server.join();
  // What the queue refused was refused whole: everything taken arrived, whole and in order.
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(seen.frames, size_t(accepted));
  EXPECT_EQ(seen.broken, 0u);
  EXPECT_EQ(seen.outOfOrder, 0u);
  // A refused frame must not use up a number. If the sign-on had 3 and 160 frames were accepted,
  // the last one carries 163; a number spent on a refusal would push it higher.
  EXPECT_EQ(seen.last, uint16_t(live.SignOnSequence() + accepted));
  std::printf("longest send while the socket was full: %lu ms\n", static_cast<unsigned long>(longestSend.load()));
}

// The length in the hello's header decides how much is skipped. 4 is the bare version with no
// filler, 257 and 513 lie just past powers of two, and 5000 is far beyond them. One byte too few
// or too many would garble the frame that follows.
TEST(Session, HellosOfAnyLengthAreSkippedWholeAndWhatFollowsIsKept) {
  for (size_t length : {4u, 257u, 513u, 5000u}) {
    Fresh fresh;
    Listener login, session;
    UseSettings(login.Port());
    Bytes hello = Flap(1, Cat({{0, 0, 0, 1}, Bytes(length - 4, 0xEE)}));
    Bytes a = SnacFrame(3, 10);
    Seen seen;
    std::thread server([&] {
      SOCKET c = login.Accept();
      SendBytes(c, hello);
      ServeLogin(c, LoginReply(session.Port()), seen, true);
      SOCKET s = session.Accept();
      SendBytes(s, Cat({hello, a})); // the first frame in the same write as the hello
      GreetSession(s, seen, true);
      Sleep(100);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(fresh.window.Handle(), RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << length;
    server.join();
    EXPECT_EQ(seen.login.size(), 131u) << length;
    EXPECT_EQ(seen.signOn.size(), 270u) << length;
    EXPECT_EQ(Frames(), (std::vector<Bytes>{a})) << length;
    EXPECT_EQ(SessionWindow::lastEnd, kEndDropped) << length;
  }
}

TEST(Session, AnIdleSessionSendsKeepAlivesWithTheNextSequenceNumbers) {
  Fresh again;
  Listener login, session;
  UseSettings(login.Port());
  g_settings.KeepAliveSeconds = 1; // shortened for the test; 60 s by default
  Seen seen;
  Bytes first, second;
  std::thread server([&] {
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    // This frame makes SignOnAtFirstFrame mark the session as signed on; the server then stays
    // silent and reads what the idle client sends.
    SendBytes(s, SnacFrame(3, 4));
    first = ReadFrameBytes(s);
    second = ReadFrameBytes(s);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(again.window.Handle(), SignOnAtFirstFrame));
  EXPECT_TRUE(Ended(again.window));
  server.join();
  // Keep-alives draw on the same sequence as other frames: after a sign-on numbered 3 they carry 4
  // and 5. They are channel 5 frames with no data.
  const uint16_t next = uint16_t(GetBe16(seen.signOn.data() + 2) + 1);
  EXPECT_EQ(first, (Bytes{0x2A, 5, uint8_t(next >> 8), uint8_t(next), 0, 0}));
  EXPECT_EQ(second, (Bytes{0x2A, 5, uint8_t((next + 1) >> 8), uint8_t(next + 1), 0, 0}));
  EXPECT_EQ(SessionWindow::lastSignedOn, 1);
}

// Only reason 1 in TLV 9 means the account signed on elsewhere. Another reason, none at all, or
// one byte where two are needed, ends as a plain drop.
TEST(Session, TheServersGoodbyeEndsTheSessionAndSaysWhy) {
  const struct {
    const char* name;
    Bytes goodbye;
    SessionEnd end;
  } cases[] = {
      {"signed on elsewhere", Flap(4, Cat({Tlv(1, Text("12345")), Tlv(9, {0, 1})})), kEndSignedOnElsewhere},
      {"another reason", Flap(4, Tlv(9, {0, 2})), kEndDropped},
      {"no reason", Flap(4, {}), kEndDropped},
      {"a reason cut short", Flap(4, Tlv(9, {0})), kEndDropped},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    SignedOn live(fresh.window.Handle(), SignOnAtFirstFrame);
    Bytes a = SnacFrame(3, 4), b = SnacFrame(0x18, 2);
    SendBytes(live.socket, Cat({a, c.goodbye, b})); // nothing after the goodbye is read
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.name;
    EXPECT_EQ(SessionWindow::lastSignedOn, 1) << c.name;
    EXPECT_EQ(Frames(), (std::vector<Bytes>{a})) << c.name;
    EXPECT_TRUE(PeerClosed(live.socket)) << c.name;
  }
}

// A reset (no FIN) ends the session as a close does, wherever it comes: the window is told,
// SessionSocket is 0, and nothing sent afterwards counts as sent.
TEST(Session, AResetEndsTheSessionLikeAClose) {
  enum Where { kIdle, kInAFrame, kWhileSending };
  for (Where where : {kIdle, kInAFrame, kWhileSending}) {
    Fresh fresh;
    SignedOn live(fresh.window.Handle(), SignOnAtFirstFrame);
    Bytes a = SnacFrame(3, 4), b = SnacFrame(7, 200);
    SendBytes(live.socket, a);
    ASSERT_TRUE(PumpUntil([] { return Frames().size() == 1; })) << where;
    if (where == kInAFrame) {
      SendBytes(live.socket, Bytes(b.begin(), b.begin() + 50));
      // Gives the client time to read the 50 bytes, because a reset can discard data that has not
      // been read yet.
      Sleep(50);
    }
    Reset(live.socket);
    // Reset has closed the handle, so it is cleared here; otherwise the destructor of SignedOn
    // would close it a second time.
    live.socket = INVALID_SOCKET;
    int acceptedAfterReset = 0;
    if (where == kWhileSending) {
      const Bytes frame = SnacFrame(4, 100);
      // Some sends may still be accepted before the client learns of the reset. The loop stops at
      // the first refusal, and reaching 200 with 5 ms pauses means the loss went unnoticed.
      for (int i = 0; i < 200 && SessionSink().SendFrame(frame.data(), frame.size()); ++i) {
        ++acceptedAfterReset;
        Sleep(5);
      }
      EXPECT_LT(acceptedAfterReset, 200) << "a send on a reset connection counted as sent";
    }
    EXPECT_TRUE(Ended(fresh.window)) << where;
    EXPECT_EQ(SessionWindow::lastEnd, kEndDropped) << where;
    EXPECT_EQ(SessionWindow::lastSignedOn, 1) << where;
    EXPECT_EQ(SessionSocket(), 0u) << where;
    const Bytes frame = SnacFrame(4, 10);
    EXPECT_FALSE(SessionSink().SendFrame(frame.data(), frame.size())) << where;
    // The 50 bytes of b in the kInAFrame case must not come out as a frame: only whole frames are
    // handed on.
    EXPECT_EQ(Frames(), (std::vector<Bytes>{a})) << where;
  }
}

TEST(Session, ASilentServerEndsTheSignOnButNotASignedOnSession) {
  Fresh fresh;
  // The default dispatch does not call SessionSignedOn, and no frame arrives anyway, so the
  // session is still signing on when the client's wait runs out. Hence kEndNoAnswer and not
  // kEndDropped.
  SignedOn live(fresh.window.Handle()); // the server says nothing after the sign-on frame
  DWORD began = GetTickCount();
  EXPECT_TRUE(EndedWithin(60));
  EXPECT_EQ(SessionWindow::lastEnd, kEndNoAnswer);
  EXPECT_EQ(SessionWindow::lastSignedOn, 0);
  EXPECT_TRUE(PeerClosed(live.socket));
  std::printf("sign-on given up after %lu ms of silence\n", static_cast<unsigned long>(GetTickCount() - began));
}

TEST(Session, AConnectionThatTakesNothingEndsWithoutHoldingTheSenders) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle(), SignOnAtFirstFrame, true);
  // The first frame marks the session as signed on, so the end seen below is that of a stuck
  // connection and not of a sign-on without an answer.
  SendBytes(live.socket, SnacFrame(3, 4));
  ASSERT_TRUE(PumpUntil([] { return Frames().size() == 1; }));
  // The server reads nothing more: the sends fill the socket, then the queue refuses them.
  // Small buffers on both ends, so the socket is full at once and stays full.
  int size = 8192;
  setsockopt(SessionSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
  const Bytes frame = Flap(2, Bytes(60000, 0x33));
  DWORD longest = 0;
  int accepted = 0, refused = 0;
  // Stops at the first refusal, so `refused` ends as 0 or 1. The limit of 200 frames, about 12 MB,
  // keeps a queue without a bound from growing for ever.
  for (int i = 0; i < 200 && refused == 0; ++i) {
    DWORD before = GetTickCount();
    if (SessionSink().SendFrame(frame.data(), frame.size()))
      ++accepted;
    else
      ++refused;
    if (GetTickCount() - before > longest) longest = GetTickCount() - before;
  }
  EXPECT_GT(accepted, 0);
  EXPECT_EQ(refused, 1) << "the queue has a bound";
  DWORD full = GetTickCount();
  // The server neither reads nor closes, so the client has to end the connection by itself and
  // tell the window.
  EXPECT_TRUE(EndedWithin(120));
  EXPECT_EQ(SessionWindow::lastEnd, kEndDropped);
  EXPECT_EQ(SessionSocket(), 0u);
  std::printf("longest send: %lu ms; %d frames of 60006 bytes taken; the connection ended %lu ms after "
              "the queue was full\n",
              static_cast<unsigned long>(longest), accepted, static_cast<unsigned long>(GetTickCount() - full));
}
