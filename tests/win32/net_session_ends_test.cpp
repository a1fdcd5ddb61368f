// How a session ends, on real sockets against loopback servers: keep-alives while idle, the
// server's goodbye, a reset wherever it comes, a server silent during sign-on, a connection
// that takes nothing; and the sink's frames whole and in order while the socket is full.
#include <gtest/gtest.h>

#include "net/session_run.h"
#include "tests/win32/net_session_fixture.h"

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
    Sleep(500);  // let the senders fill the socket, so their writes come out partial
    char buffer[8192];
    while (!(sendersDone && seen.frames == size_t(accepted))) {
      fd_set readable;
      FD_ZERO(&readable);
      FD_SET(live.socket, &readable);
      timeval limit = {1, 0};
      if (select(0, &readable, nullptr, nullptr, &limit) != 1) {
        if (sendersDone) break;  // nothing more is coming
        continue;
      }
      int n = recv(live.socket, buffer, sizeof buffer, 0);
      if (n <= 0) break;
      if (!stream->Feed(reinterpret_cast<uint8_t*>(buffer), size_t(n), seen)) break;  // interleaved
    }
  });
  std::atomic<DWORD> longestSend{0};
  auto sender = [&](uint8_t fill) {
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
  EXPECT_EQ(seen.last, uint16_t(live.SignOnSequence() + accepted));
  std::printf("longest send while the socket was full: %lu ms\n",
              static_cast<unsigned long>(longestSend.load()));
}

TEST(Session, AnIdleSessionSendsKeepAlivesWithTheNextSequenceNumbers) {
  Fresh again;
  Listener login, session;
  UseSettings(login.Port());
  g_settings.KeepAliveSeconds = 1;  // shortened for the test; 60 s by default
  Seen seen;
  Bytes first, second;
  std::thread server([&] {
    ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    SendBytes(s, SnacFrame(3, 4));
    first = ReadFrameBytes(s);
    second = ReadFrameBytes(s);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(SignOnAtFirstFrame));
  EXPECT_TRUE(Ended(again.window));
  server.join();
  const uint16_t next = uint16_t(GetBe16(seen.signOn.data() + 2) + 1);
  EXPECT_EQ(first, (Bytes{0x2A, 5, uint8_t(next >> 8), uint8_t(next), 0, 0}));
  EXPECT_EQ(second, (Bytes{0x2A, 5, uint8_t((next + 1) >> 8), uint8_t(next + 1), 0, 0}));
  EXPECT_EQ(SessionWindow::lastSignedOn, 1);
}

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
    SendBytes(live.socket, Cat({a, c.goodbye, b}));  // nothing after the goodbye is read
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
      Sleep(50);
    }
    Reset(live.socket);
    live.socket = INVALID_SOCKET;
    int acceptedAfterReset = 0;
    if (where == kWhileSending) {
      const Bytes frame = SnacFrame(4, 100);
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
    EXPECT_EQ(Frames(), (std::vector<Bytes>{a})) << where;
  }
}

TEST(Session, ASilentServerEndsTheSignOnButNotASignedOnSession) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle());  // the server says nothing after the sign-on frame
  DWORD began = GetTickCount();
  EXPECT_TRUE(EndedWithin(60));
  EXPECT_EQ(SessionWindow::lastEnd, kEndNoAnswer);
  EXPECT_EQ(SessionWindow::lastSignedOn, 0);
  EXPECT_TRUE(PeerClosed(live.socket));
  std::printf("sign-on given up after %lu ms of silence\n",
              static_cast<unsigned long>(GetTickCount() - began));
}

TEST(Session, AConnectionThatTakesNothingEndsWithoutHoldingTheSenders) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle(), SignOnAtFirstFrame, true);
  SendBytes(live.socket, SnacFrame(3, 4));
  ASSERT_TRUE(PumpUntil([] { return Frames().size() == 1; }));
  // The server reads nothing more: the sends fill the socket, then the queue refuses them.
  // Small buffers on both ends, so the socket is full at once and stays full.
  int size = 8192;
  setsockopt(SessionSocket(), SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
  const Bytes frame = Flap(2, Bytes(60000, 0x33));
  DWORD longest = 0;
  int accepted = 0, refused = 0;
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
  EXPECT_TRUE(EndedWithin(120));
  EXPECT_EQ(SessionWindow::lastEnd, kEndDropped);
  EXPECT_EQ(SessionSocket(), 0u);
  std::printf(
      "longest send: %lu ms; %d frames of 60006 bytes taken; the connection ended %lu ms after "
      "the queue was full\n",
      static_cast<unsigned long>(longest), accepted, static_cast<unsigned long>(GetTickCount() - full));
}

// Several frames handed over at once (a text that needs more than one) are taken all or none:
// with no room left for all of them, not even the first goes.
TEST(SessionSink, FramesHandedOverTogetherAreTakenAllOrNone) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle(), RecordFrame, true);  // a server that reads nothing yet
  const Bytes big = Flap(2, Bytes(60000, 0x11));
  int taken = 0;
  while (SessionSink().SendFrame(big.data(), big.size())) ++taken;  // until the queue is full
  const Bytes group = Cat({Flap(2, Bytes(1, 0x22)), Flap(2, Bytes(60000, 0x22))});
  EXPECT_FALSE(SessionSink().SendFrames(group.data(), group.size(), nullptr));

  auto stream = std::make_unique<FrameStream>();
  struct Count : FrameConsumer {
    size_t frames = 0, fromTheGroup = 0;
    bool OnFrame(const uint8_t* frame, size_t) override {
      ++frames;
      fromTheGroup += frame[6] == 0x22;
      return true;
    }
  } seen;
  char buffer[8192];
  while (seen.frames < size_t(taken)) {
    const int n = recv(live.socket, buffer, sizeof buffer, 0);
    if (n <= 0 || !stream->Feed(reinterpret_cast<uint8_t*>(buffer), size_t(n), seen)) break;
  }
  EXPECT_EQ(seen.frames, size_t(taken));
  EXPECT_EQ(seen.fromTheGroup, 0u);
}

namespace {
bool Told(EventKind kind, uint32_t uin, uint32_t entry) {
  for (const auto& e : SessionWindow::events)
    if (e.kind == kind && e.uin == uin && e.value == entry) return true;
  return false;
}
}  // namespace

// A text handed over with a receipt is answered once all its bytes are written; one whose
// bytes still wait when the session ends is answered as never sent, so its window can say so.
// (Texts the windows showed as sent used to vanish with the queue.)
TEST(SessionSink, ReceiptsTellWhetherATextReachedTheWire) {
  Fresh fresh;
  SignedOn live(fresh.window.Handle(), RecordFrame, true);
  const Bytes text = Flap(2, Bytes(100, 0x33));
  const SendReceipt first = {42, 1}, second = {42, 2};
  ASSERT_TRUE(SessionSink().SendFrames(text.data(), text.size(), &first));
  EXPECT_TRUE(PumpUntil([] { return Told(EventKind::kTextWritten, 42, 1); }));

  const Bytes big = Flap(2, Bytes(60000, 0x11));
  for (int i = 0; i < 1000 && !BytesWaiting(); ++i) SessionSink().SendFrame(big.data(), big.size());
  ASSERT_TRUE(BytesWaiting());
  ASSERT_TRUE(SessionSink().SendFrames(text.data(), text.size(), &second));
  Reset(live.socket);
  live.socket = INVALID_SOCKET;
  EXPECT_TRUE(Ended(fresh.window));
  EXPECT_TRUE(PumpUntil([] { return Told(EventKind::kTextNotSent, 42, 2); }));
  EXPECT_FALSE(Told(EventKind::kTextWritten, 42, 2));
  EXPECT_FALSE(Told(EventKind::kTextNotSent, 42, 1));
}
