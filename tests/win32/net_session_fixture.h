// The fixtures of the session tests: the frames a session hands on, a fresh session per test
// (stopped and waited for at its end), and a session server that has signed the client on.
#pragma once
#include <cstdio>
#include <memory>

#include "tests/win32/net_session_support.h"

inline WinsockUp g_winsock;

// The frames the session handed on, in order.
inline std::mutex g_framesMutex;
inline std::vector<Bytes> g_frames;

inline void RecordFrame(Frontend&, const uint8_t* frame, size_t size) {
  std::lock_guard<std::mutex> l(g_framesMutex);
  g_frames.emplace_back(frame, frame + size);
}
inline std::vector<Bytes> Frames() {
  std::lock_guard<std::mutex> l(g_framesMutex);
  return g_frames;
}

struct Fresh {
  Fresh() {
    std::lock_guard<std::mutex> l(g_framesMutex);
    g_frames.clear();
  }
  ~Fresh() {
    StopSession();
    PumpUntil([] { return SessionThreadsAlive() == 0; });
  }
  SessionWindow window;
};

inline bool Ended(SessionWindow&) {
  return PumpUntil([&] { return SessionThreadsAlive() == 0 && SessionWindow::ended > 0; });
}

// Checks the frames the server reads: each whole (one fill byte throughout its data) and each
// carrying the sequence number after the one before.
struct Uniform : FrameConsumer {
  size_t frames = 0, broken = 0, outOfOrder = 0;
  uint16_t last = 0;
  bool OnFrame(const uint8_t* frame, size_t size) override {
    const uint16_t sequence = GetBe16(frame + 2);
    if (frames++ > 0 && sequence != uint16_t(last + 1)) ++outOfOrder;
    last = sequence;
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
  explicit SignedOn(HWND, FrameHandler dispatch = RecordFrame, bool smallWindow = false) {
    UseSettings(login.Port());
    if (smallWindow) session.SmallReceiveWindow();
    std::atomic<bool> up{false};
    server = std::thread([&] {
      ServeLogin(login.Accept(), LoginReply(session.Port()), seen);
      socket = session.Accept();
      GreetSession(socket, seen);
      up = true;
    });
    EXPECT_TRUE(StartSession(dispatch));
    EXPECT_TRUE(PumpUntil([&] { return up.load() && SessionSocket() != 0; }));
    server.join();
  }
  ~SignedOn() {
    if (socket != INVALID_SOCKET) closesocket(socket);
  }
  uint16_t SignOnSequence() const { return GetBe16(seen.signOn.data() + 2); }
};

// As the sign-on's end does: the session counts as signed on from its first frame.
inline void SignOnAtFirstFrame(Frontend& frontend, const uint8_t* frame, size_t size) {
  RecordFrame(frontend, frame, size);
  frontend.OnSignedOn(0);
}

// Pumps until the session has ended, for up to `seconds`.
inline bool EndedWithin(int seconds) {
  for (int i = 0; i < seconds / 20 + 1; ++i)
    if (PumpUntil([] { return SessionThreadsAlive() == 0 && SessionWindow::ended > 0; })) return true;
  return false;
}

inline void Reset(SOCKET s) {
  linger now = {1, 0};  // a zero linger time makes the close a reset
  setsockopt(s, SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&now), sizeof now);
  closesocket(s);
}
