// Test helpers for the connection code: loopback listeners, a window that counts session
// ends, the fake login and session servers, and bounded waits.
#pragma once
#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/connect.h"
#include "net/session.h"
#include "net/session_events.h"
#include "resources/window_messages.h"
#include "protocol/frame_stream.h"
#include "protocol/settings.h"
#include "tests/win32/box_watcher.h"

using Bytes = std::vector<uint8_t>;

inline Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
inline Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
inline Bytes Tlv(uint16_t type, const Bytes& v) {
  return Cat({{uint8_t(type >> 8), uint8_t(type), uint8_t(v.size() >> 8), uint8_t(v.size())}, v});
}
inline Bytes Flap(uint8_t channel, const Bytes& payload) {
  return Cat({{0x2A, channel, 0x55, 0x66, uint8_t(payload.size() >> 8), uint8_t(payload.size())}, payload});
}
inline Bytes ServerHello() { return Flap(1, {0, 0, 0, 1}); }
inline Bytes SnacFrame(uint16_t subtype, size_t extra) {
  Bytes payload = {0, 1, uint8_t(subtype >> 8), uint8_t(subtype), 0, 0, 0, 0, 0, 0};
  for (size_t i = 0; i < extra; ++i) payload.push_back(uint8_t(subtype + i));
  return Flap(2, payload);
}

struct WinsockUp {
  WinsockUp() {
    WSADATA data;
    WSAStartup(0x0202, &data);
  }
};

// A listening socket on 127.0.0.1 and a port the system picks.
class Listener {
 public:
  Listener() {
    socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(socket_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    listen(socket_, 4);
    int size = sizeof a;
    getsockname(socket_, reinterpret_cast<sockaddr*>(&a), &size);
    port_ = ntohs(a.sin_port);
  }
  ~Listener() { closesocket(socket_); }
  // Connections accepted from now on take few bytes before the sender must wait.
  void SmallReceiveWindow() {
    int size = 4096;
    setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
  }
  uint16_t Port() const { return port_; }
  // The next connection, or INVALID_SOCKET when none comes within 20 s.
  SOCKET Accept() {
    fd_set readable;
    FD_ZERO(&readable);
    FD_SET(socket_, &readable);
    timeval limit = {20, 0};
    if (select(0, &readable, nullptr, nullptr, &limit) != 1) return INVALID_SOCKET;
    return accept(socket_, nullptr, nullptr);
  }

 private:
  SOCKET socket_;
  uint16_t port_ = 0;
};

// A loopback port nothing listens on.
inline uint16_t ClosedPort() {
  Listener gone;
  return gone.Port();
}

inline void SendBytes(SOCKET s, const Bytes& b) { SendAll(s, b.data(), b.size()); }
inline Bytes ReadFrameBytes(SOCKET s) {
  Bytes buffer(kMaxFrameSize);
  size_t size = 0;
  ReceiveFrame(s, buffer.data(), buffer.size(), size);
  buffer.resize(size);
  return buffer;
}
// true when the peer closed (or shut) its side: recv gives 0 or fails within 20 s.
inline bool PeerClosed(SOCKET s) {
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(s, &readable);
  timeval limit = {20, 0};
  if (select(0, &readable, nullptr, nullptr, &limit) != 1) return false;
  char c;
  return recv(s, &c, 1, 0) <= 0;
}

inline void PumpPending() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

// Pumps this thread's messages until `done` holds or about 20 s have passed.
inline bool PumpUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 2000; ++i) {
    if (done()) return true;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    PumpPending();
  }
  return done();
}

// Stands in for the main window: takes the session's events, counts its ends (keeping what
// the last one said) and its sign-ons.
class SessionWindow {
 public:
  SessionWindow() {
    WNDCLASSA c = {};
    c.lpfnWndProc = Proc;
    c.hInstance = GetModuleHandleA(nullptr);
    c.lpszClassName = "TransportTestWindow";
    RegisterClassA(&c);
    window_ = CreateWindowExA(0, c.lpszClassName, "transport test", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                              nullptr, nullptr, c.hInstance, nullptr);
    ended = 0;
    signedOn = 0;
    lastEnd = -1;
    lastSignedOn = -1;
    events.clear();
    SetSessionEventWindow(window_);
  }
  ~SessionWindow() {
    SetSessionEventWindow(nullptr);
    FreeEvents(TakeSessionEvents());
    DestroyWindow(window_);
  }
  HWND Handle() const { return window_; }
  static inline std::atomic<int> ended{0};
  static inline std::atomic<int> signedOn{0};
  static inline std::atomic<int> lastEnd{-1};       // the SessionEnd of the last end
  static inline std::atomic<int> lastSignedOn{-1};  // and whether that session had signed on
  // Every event taken, its kind, session number, Uin and value, for the tests that look closer.
  struct Seen {
    EventKind kind;
    uint32_t session, uin, value;
  };
  static inline std::vector<Seen> events;

 private:
  static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == UM_SESSIONEVENTS) {
      SessionEvent* taken = TakeSessionEvents();
      for (const SessionEvent* e = taken; e; e = e->next) {
        events.push_back({e->kind, e->session, e->uin, e->value});
        if (e->kind == EventKind::kSessionEnded) {
          lastEnd = int(e->value);
          lastSignedOn = int(e->uin);
          ++ended;
        }
        if (e->kind == EventKind::kSignedOn) ++signedOn;
      }
      FreeEvents(taken);
      return 0;
    }
    return DefWindowProcA(w, m, wp, lp);
  }
  HWND window_;
};

// The fake servers of a login and a session.
inline const Bytes kCookie = [] {
  Bytes c(256);
  for (size_t i = 0; i < c.size(); ++i) c[i] = uint8_t(i * 7);
  return c;
}();

inline Bytes LoginReply(uint16_t sessionPort) {
  return Flap(4, Cat({Tlv(1, Text("12345")), Tlv(5, Text("127.0.0.1:" + std::to_string(sessionPort))),
                      Tlv(6, kCookie)}));
}

inline void UseSettings(uint16_t loginPort, const char* host = "127.0.0.1") {
  g_settings = {};
  strcpy(g_settings.OwnUinText, "12345");
  strcpy(g_settings.PasswordText, "abc");
  strcpy(g_settings.LoginHost, host);
  g_settings.LoginPort = loginPort;
}

// What the fake servers saw.
struct Seen {
  Bytes login, close, signOn;
};

// The authorization server's side of one login connection.
inline void ServeLogin(SOCKET c, const Bytes& reply, Seen& seen, bool helloSent = false) {
  if (!helloSent) SendBytes(c, ServerHello());
  seen.login = ReadFrameBytes(c);
  SendBytes(c, reply);
  seen.close = ReadFrameBytes(c);
  PeerClosed(c);
  closesocket(c);
}

// The session server's side up to the sign-on frame.
inline void GreetSession(SOCKET c, Seen& seen, bool helloSent = false) {
  if (!helloSent) SendBytes(c, ServerHello());
  seen.signOn = ReadFrameBytes(c);
}
