// The connection code on real sockets: login, sign-on and the receive loop against loopback
// servers the tests run, directly and through a SOCKS4 proxy; why an attempt ended; hellos of
// any length; Offline; the sink without a session.
#include <gtest/gtest.h>

#include "protocol/login.h"
#include "protocol/settings.h"
#include "tests/win32/net_session_fixture.h"

// First in this program: the login's frames carry the first sequence numbers of the process.
TEST(Session, LogsInSignsOnAndHandsOnEveryChannel2FrameInOrder) {
  Fresh fresh;
  Listener login, session;
  UseSettings(login.Port());
  // The mix covers a short frame, one with no data after its ten-byte head, a long one of 416
  // bytes, and a channel 5 frame that has to be dropped between two that are handed on.
  Bytes a = SnacFrame(3, 20), b = SnacFrame(0x18, 0), c = SnacFrame(7, 400), keepAlive = Flap(5, {});
  // In this stream a takes bytes 0 to 35, the keep-alive 36 to 41, b 42 to 57 and c the rest, so
  // the cuts below at 30 and 40 fall inside a's data and inside the keep-alive's header.
  Bytes stream = Cat({a, keepAlive, b, c});
  Seen seen;
  std::thread server([&] {
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    // Cut in the middle of a header and in the middle of a frame.
    SendBytes(s, Bytes(stream.begin(), stream.begin() + 30));
    // The pause lets the client receive this piece before the next is sent. Without it TCP could
    // join the pieces, and the receive loop would not have to keep a partial frame.
    Sleep(50);
    SendBytes(s, Bytes(stream.begin() + 30, stream.begin() + 40));
    Sleep(50);
    SendBytes(s, Bytes(stream.begin() + 40, stream.end()));
    Sleep(50);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(RecordFrame));
  // The end of the session arrives as a window message, so this thread has to pump while it waits;
  // a plain join would leave the event unread and the count at zero.
  EXPECT_TRUE(Ended(fresh.window));
  server.join();

  // The checks come after the join because the server thread writes seen without a lock. The 131
  // bytes are a 6-byte header and the 125 bytes of data that the header states.
  ASSERT_EQ(seen.login.size(), 131u);
  EXPECT_EQ(Bytes(seen.login.begin(), seen.login.begin() + 6), (Bytes{0x2A, 1, 0, 1, 0, 125}));
  EXPECT_EQ(Bytes(seen.login.begin() + 10, seen.login.begin() + 19), Tlv(1, Text("12345")));
  EXPECT_EQ(seen.close, (Bytes{0x2A, 4, 0, 2, 0, 0}));
  // The sign-on is 270 bytes: 6 of header, 4 of version, 4 of TLV header and 256 of cookie. Its
  // length field is 264, which is 0x0108, and its sequence number 3 follows the login's 1 and the
  // close frame's 2.
  EXPECT_EQ(seen.signOn, Cat({{0x2A, 1, 0, 3, 0x01, 0x08, 0, 0, 0, 1}, Tlv(6, kCookie)}));
  EXPECT_EQ(Frames(), (std::vector<Bytes>{a, b, c}));
  EXPECT_EQ(SessionSocket(), 0u);
}

// One listener plays the proxy for both connections, login and session. After granting a request
// it goes on as the server behind it, so no real server needs to exist on ports 5190 and 5191.
TEST(Session, ThroughTheProxyWithReplyAndFirstFrameTogether) {
  Fresh fresh;
  Listener proxy;
  UseSettings(5190);
  g_settings.Socks4Enabled = 1;
  strcpy(g_settings.Socks4Host, "127.0.0.1");
  g_settings.Socks4Port = proxy.Port();
  Bytes frame = SnacFrame(3, 6);
  Bytes requests[2];
  Seen seen;
  std::thread server([&] {
    uint8_t request[9];
    SOCKET c = proxy.Accept();
    // A SOCKS4 request with an empty user id is 9 bytes: version, command, two of port, four of
    // address and the zero that ends the id.
    ReceiveExactly(c, request, 9);
    requests[0].assign(request, request + 9);
    // The reply and the hello leave in one send, so a connector that reads more than the 8 reply
    // bytes would swallow the start of the hello. ServeLogin is then told that the hello has been
    // sent.
    SendBytes(c, Cat({{0, 0x5A, 1, 2, 3, 4, 5, 6}, ServerHello()}));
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
  ASSERT_TRUE(StartSession(RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  // The port is in network order: 5190 is 0x1446 here, and 5191, taken from the login reply, is
  // 0x1447 in the second request.
  EXPECT_EQ(requests[0], (Bytes{4, 1, 0x14, 0x46, 127, 0, 0, 1, 0}));
  EXPECT_EQ(requests[1], (Bytes{4, 1, 0x14, 0x47, 127, 0, 0, 1, 0}));
  // Only the sizes are compared, since the sequence numbers run on through the process and depend
  // on the tests that ran before.
  EXPECT_EQ(seen.login.size(), 131u);
  EXPECT_EQ(seen.signOn.size(), 270u);
  EXPECT_EQ(Frames(), (std::vector<Bytes>{frame}));
}

// Calls ConnectSocket without a session, so that what it returns, what it writes to the target and
// what it leaves unread on the socket can each be checked.
TEST(ConnectSocket, ProxyRepliesAndFailures) {
  struct Case {
    const char* name;
    // In the first case the 8-byte reply is spread over three sends as 1 + 3 + 4 bytes, and the
    // third also carries X and Y. The caller must still get X, Y and Z, with no byte of the reply
    // before them.
    std::vector<Bytes> pieces;  // what the proxy sends, one send each
    bool ok;
    Bytes after;  // what the caller then reads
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
    strcpy(g_settings.Socks4Host, "127.0.0.1");
    g_settings.Socks4Port = proxy.Port();
    Bytes request;
    std::thread server([&] {
      SOCKET s = proxy.Accept();
      uint8_t r[9];
      ReceiveExactly(s, r, 9);
      request.assign(r, r + 9);
      for (const Bytes& p : c.pieces) {
        SendBytes(s, p);
        Sleep(30);
      }
      // After a grant the proxy waits for the client to close, which leaves it time to read the
      // last bytes. In the failing cases it closes at once, and in the last one that close is what
      // ends the wait for the other five reply bytes.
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
    // ConnectSocket overwrites the caller's target with the proxy's port, so a caller that needs
    // the server's address afterwards must keep its own copy.
    EXPECT_EQ(ntohs(target.sin_port), proxy.Port()) << c.name;
    if (ok) {
      uint8_t after[3] = {};
      EXPECT_EQ(ReceiveExactly(client, after, 3), Received::kWhole) << c.name;
      EXPECT_EQ(Bytes(after, after + 3), c.after) << c.name;
    }
    // The client closes before the join because the server thread may be waiting in PeerClosed;
    // the other way round, a granted case would sit out its 20 s limit.
    closesocket(client);
    server.join();
    EXPECT_EQ(request, (Bytes{4, 1, 0x14, 0x46, 10, 0, 0, 1, 0})) << c.name;
    // The window tells the user, for the attempts the user started; the connector never does.
    EXPECT_TRUE(boxes.Texts().empty()) << c.name;
  }
}

TEST(ConnectSocket, UnreachableProxyOrServerFails) {
  const uint16_t unused = ClosedPort();
  g_settings = {};
  g_settings.Socks4Enabled = 1;
  strcpy(g_settings.Socks4Host, "127.0.0.1");
  g_settings.Socks4Port = unused;
  SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  sockaddr_in target = {};
  target.sin_family = AF_INET;
  // The target has no address or port yet, which does not matter: the connection to the proxy
  // fails before any request is sent.
  EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kProxyFailed);
  closesocket(client);

  g_settings.Socks4Enabled = 0;
  client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // Address and port are filled in for this second attempt, which goes straight to the closed port
  // and so must report kFailed rather than kProxyFailed.
  target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  target.sin_port = htons(unused);
  EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kFailed);
  closesocket(client);
}

TEST(ConnectSocket, OnlyTheValueOneSelectsTheProxy) {
  for (uint32_t enabled : {0u, 2u}) {
    Listener server;
    g_settings = {};
    g_settings.Socks4Enabled = enabled;
    strcpy(g_settings.Socks4Host, "127.0.0.1");
    g_settings.Socks4Port = 1;  // would fail if used
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons(server.Port());
    EXPECT_EQ(ConnectSocket(client, &target, sizeof target), Connection::kMade) << enabled;
    SOCKET s = server.Accept();
    // The client closes without sending, so recv gives 0 for the orderly end. A stray proxy
    // request would make it give 1 instead.
    closesocket(client);
    char c;
    EXPECT_EQ(recv(s, &c, 1, 0), 0) << "nothing is sent on a direct connection";
    closesocket(s);
  }
}

TEST(Session, BadHostNameOrAClosedPortEndsAndSaysWhy) {
  const uint16_t closed = ClosedPort();
  // The first host fails at name lookup, since the .invalid domain is reserved and has no hosts.
  // The second resolves but refuses the connection, so the two ends must differ.
  const struct {
    const char* host;
    uint16_t port;
    SessionEnd end;
  } cases[] = {{"no-such-host.invalid", 5190, kEndBadHost}, {"127.0.0.1", closed, kEndCannotConnect}};
  for (const auto& c : cases) {
    Fresh fresh;
    BoxWatcher boxes("Tovi - Error");
    UseSettings(c.port, c.host);
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.host;
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.host;
    // SessionWindow starts this value at -1, so 0 shows that an end did arrive and that it said
    // the session had not signed on.
    EXPECT_EQ(SessionWindow::lastSignedOn, 0) << c.host;
    EXPECT_TRUE(boxes.Texts().empty()) << "the window shows the box, not the session thread";
  }
}

// Builds a login reply that carries an error code in TLV 8, high byte first, in place of the
// address and cookie: Refusal(0x0018) ends in the value bytes 0x00, 0x18.
Bytes Refusal(uint16_t code) {
  return Flap(
      4, Cat({Tlv(1, Text("12345")), Tlv(4, Text("http://x")), Tlv(8, {uint8_t(code >> 8), uint8_t(code)})}));
}

TEST(Session, RefusedLoginSendsTheCloseFrameAndSaysWhy) {
  // The one-byte code 0x18 must not be read as the rate limit 0x0018, hence kEndLoginFailed. The
  // long refusal has 719 bytes of data with its code in the last TLV, so a read that stopped at
  // 512 would miss the reason.
  const struct {
    const char* name;
    Bytes reply;
    SessionEnd end;
    bool closeReadable;  // false where the client leaves unread bytes, so its close may reset
  } cases[] = {
      {"wrong password", Refusal(0x0005), kEndLoginRefused, true},
      {"unknown Uin", Refusal(0x0001), kEndLoginRefused, true},
      {"bad Uin", Refusal(0x0004), kEndLoginRefused, true},
      {"rate limit", Refusal(0x0018), kEndRateLimited, true},
      {"rate limit, reconnecting too fast", Refusal(0x001D), kEndRateLimited, true},
      {"another code", Refusal(0x0011), kEndLoginFailed, true},
      {"an error code too short to read", Flap(4, Cat({Tlv(1, Text("12345")), Tlv(8, {0x18})})),
       kEndLoginFailed, true},
      {"address without ':'",
       Flap(4, Cat({Tlv(1, Text("12345")), Tlv(5, Text("127.0.0.1")), Tlv(6, kCookie)})), kEndLoginFailed,
       true},
      {"a refusal longer than 512 bytes, read whole",
       Flap(4, Cat({Tlv(1, Text("12345")), Tlv(4, Bytes(700, 'u')), Tlv(8, {0, 5})})), kEndLoginRefused,
       true},
      {"a keep-alive before the refusal", Cat({Flap(5, {}), Refusal(0x0005)}), kEndLoginRefused, true},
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
      // Shutting only the sending side tells the client that no more will come, while the server
      // can still read the close frame.
      shutdown(s, SD_SEND);
      if (c.closeReadable) close = ReadFrameBytes(s);
      PeerClosed(s);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    server.join();
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.name;
    if (c.closeReadable) {
      // Only the start byte and channel 4 are compared, because the sequence number has moved on
      // from case to case.
      EXPECT_EQ(Bytes(close.begin(), close.begin() + 2), (Bytes{0x2A, 4})) << c.name;
    }
    EXPECT_TRUE(Frames().empty()) << c.name;
  }
}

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
    // Both frames and the close can be waiting when the client wakes. If it acted on the close
    // first, a and b would be lost.
    SendBytes(s, Cat({a, b}));
    closesocket(s);  // data and close arrive together
  });
  ASSERT_TRUE(StartSession(RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  EXPECT_EQ(Frames(), (std::vector<Bytes>{a, b}));
  EXPECT_EQ(SessionSocket(), 0u);
  EXPECT_FALSE(SessionCurrent());
}

TEST(Session, OfflineEndsTheThreadAndWhatItSaysAfterIsStale) {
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
  ASSERT_TRUE(StartSession(RecordFrame));
  // Waiting for the first frame makes sure the session is fully up, so that StopSession ends a
  // running receive loop and not a login in progress.
  EXPECT_TRUE(PumpUntil([] { return Frames().size() == 1; }));
  EXPECT_NE(SessionSocket(), 0u);
  EXPECT_FALSE(StartSession(RecordFrame)) << "one session at a time";
  StopSession();
  // The socket and the current number must be given up as soon as StopSession returns, although
  // the thread may still be running; its end is waited for only below.
  EXPECT_EQ(SessionSocket(), 0u);
  EXPECT_FALSE(SessionCurrent());
  EXPECT_TRUE(PumpUntil([] { return SessionThreadsAlive() == 0; }));
  server.join();
  EXPECT_TRUE(shut);
  // The thread says it ended, but under a number that is no longer current: the windows drop
  // it, as they drop everything of a session the user ended.
  PumpPending();
  EXPECT_EQ(SessionWindow::ended, 1);
  ASSERT_FALSE(SessionWindow::events.empty());
  EXPECT_EQ(SessionWindow::events.back().kind, EventKind::kSessionEnded);
  EXPECT_NE(SessionWindow::events.back().session, CurrentSessionNumber());
}

TEST(SessionSink, WithoutASessionNothingIsSent) {
  // A whole channel 2 frame with a data length of 0, so the refusal comes from the lack of a
  // session and not from a malformed frame.
  const uint8_t frame[6] = {0x2A, 2, 0, 0, 0, 0};
  EXPECT_FALSE(SessionSink().SendFrame(frame, sizeof frame));
}

TEST(Session, HellosOfAnyLengthAreSkippedWholeAndWhatFollowsIsKept) {
  // The length counts the hello's data, so 4 is the plain hello, 257 and 513 are one past 256 and
  // 512, and 5000 is far beyond both. A skip that stopped early would take the filler for the next
  // frame.
  for (size_t length : {4u, 257u, 513u, 5000u}) {
    Fresh fresh;
    Listener login, session;
    UseSettings(login.Port());
    Bytes hello = Flap(1, Cat({{0, 0, 0, 1}, Bytes(length - 4, 0xEE)}));
    Bytes a = SnacFrame(3, 10);
    Seen seen;
    std::thread server([&] {
      // The server accepts here and sends the long hello itself, then passes true so that
      // ServeLogin does not send a second one.
      SOCKET c = login.Accept();
      SendBytes(c, hello);
      ServeLogin(c, LoginReply(session.Port()), seen, true);
      SOCKET s = session.Accept();
      SendBytes(s, Cat({hello, a}));  // the first frame in the same write as the hello
      GreetSession(s, seen, true);
      Sleep(100);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << length;
    server.join();
    EXPECT_EQ(seen.login.size(), 131u) << length;
    EXPECT_EQ(seen.signOn.size(), 270u) << length;
    EXPECT_EQ(Frames(), (std::vector<Bytes>{a})) << length;
    // The server closed a session that the user had not ended, and that counts as dropped.
    EXPECT_EQ(SessionWindow::lastEnd, kEndDropped) << length;
  }
}
