// The login connection on real sockets against loopback servers the tests run: the MD5 login
// byte for byte, its refusals, the roasted login left as it was, a server that ends the
// connection at any step, a reply of any length, a handshake bounded as a whole however
// slowly the server trickles, and the proxy given by name.
#include <gtest/gtest.h>

#include "protocol/settings.h"
#include "tests/win32/net_session_fixture.h"

namespace {

Bytes Be16(size_t v) { return {uint8_t(v >> 8), uint8_t(v)}; }
Bytes ServerSnac(uint16_t family, uint16_t subtype, const Bytes& data) {
  return Flap(2, Cat({Be16(family), Be16(subtype), {0, 0, 0, 0, 0, 0}, data}));
}
Bytes KeyReply(const Bytes& key) { return ServerSnac(0x17, 0x07, Cat({Be16(key.size()), key})); }
Bytes Md5Reply(const Bytes& tlvs) { return ServerSnac(0x17, 0x03, tlvs); }
Bytes Code(uint16_t code) { return Tlv(8, Be16(code)); }
Bytes Hex(const char* text) {
  Bytes out;
  for (const char* p = text; p[0] && p[1]; p += 2)
    out.push_back(uint8_t(std::stoi(std::string(p, 2), nullptr, 16)));
  return out;
}

// What the client sends after the Uin, in both logins: who it is.
const Bytes kIdentity =
    Cat({Tlv(3, Text("ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85")), Tlv(0x16, {0x01, 0x0A}),
         Tlv(0x17, {0, 5}), Tlv(0x18, {0, 0x25}), Tlv(0x19, {0, 1}), Tlv(0x1A, {0x0E, 0x90}),
         Tlv(0x14, {0, 0, 0, 0x55}), Tlv(0x0F, Text("en")), Tlv(0x0E, Text("us"))});

// A frame with its sequence number put aside, for comparing what was sent with what is meant.
Bytes Unstamped(Bytes frame) {
  if (frame.size() >= 4) frame[2] = frame[3] = 0;
  return frame;
}
uint16_t SequenceOf(const Bytes& frame) { return frame.size() >= 4 ? uint16_t(frame[2] << 8 | frame[3]) : 0; }

// What a login server saw of an MD5 login.
struct Md5Seen {
  Bytes opening, keyRequest, login, close;
};

// The authorization server's side of an MD5 login: the hello, the client's opening frame and
// key request, the key, the login request, the reply, the close frame.
void ServeMd5Login(SOCKET c, const Bytes& key, const Bytes& reply, Md5Seen& seen) {
  SendBytes(c, ServerHello());
  seen.opening = ReadFrameBytes(c);
  seen.keyRequest = ReadFrameBytes(c);
  SendBytes(c, KeyReply(key));
  seen.login = ReadFrameBytes(c);
  SendBytes(c, reply);
  seen.close = ReadFrameBytes(c);
  PeerClosed(c);
  closesocket(c);
}

Bytes Success(uint16_t sessionPort) {
  return Cat(
      {Tlv(1, Text("12345")), Tlv(5, Text("127.0.0.1:" + std::to_string(sessionPort))), Tlv(6, kCookie)});
}

}  // namespace

TEST(Md5Login, ByteForByteThenSignsOn) {
  Bytes key255(255);
  for (size_t i = 0; i < key255.size(); ++i) key255[i] = uint8_t(i * 3);
  const struct {
    const char* name;
    Bytes key;
    const char* digest;  // MD5 of the key, "abc" and "AOL Instant Messenger (SM)"
    bool reversed;       // the reply's TLVs in the other order
  } cases[] = {
      {"a key of digits", Text("1234567890"), "63403844d552275cc2d4b87f62c2478b", false},
      {"an empty key", {}, "939e722af77398600c5ad1f8faabe861", false},
      {"a key of 255 bytes", key255, "79e5fa4cfdd583b64c76af883d7a86b9", false},
      {"the reply's TLVs reversed", Text("1234567890"), "63403844d552275cc2d4b87f62c2478b", true},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    Listener login, session;
    UseSettings(login.Port());
    g_settings.Md5Login = true;
    const Bytes address = Tlv(5, Text("127.0.0.1:" + std::to_string(session.Port())));
    const Bytes reply =
        c.reversed ? Cat({Tlv(6, kCookie), address, Tlv(1, Text("12345"))}) : Success(session.Port());
    Md5Seen md5;
    Seen seen;
    std::thread server([&] {
      ServeMd5Login(login.Accept(), c.key, Md5Reply(reply), md5);
      SOCKET s = session.Accept();
      GreetSession(s, seen);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    server.join();
    EXPECT_EQ(Unstamped(md5.opening), (Bytes{0x2A, 1, 0, 0, 0, 4, 0, 0, 0, 1})) << c.name;
    EXPECT_EQ(Unstamped(md5.keyRequest),
              Cat({{0x2A, 2, 0, 0, 0, 19, 0, 0x17, 0, 6, 0, 0, 0, 0, 0, 6}, Tlv(1, Text("12345"))}))
        << c.name;
    const Bytes request =
        Cat({{0, 0x17, 0, 2, 0, 0, 0, 0, 0, 2}, Tlv(1, Text("12345")), Tlv(0x25, Hex(c.digest)), kIdentity});
    EXPECT_EQ(Unstamped(md5.login), Cat({{0x2A, 2, 0, 0}, Be16(request.size()), request})) << c.name;
    EXPECT_EQ(Unstamped(md5.close), (Bytes{0x2A, 4, 0, 0, 0, 0})) << c.name;
    EXPECT_EQ(Unstamped(seen.signOn), Cat({{0x2A, 1, 0, 0, 0x01, 0x08, 0, 0, 0, 1}, Tlv(6, kCookie)}))
        << c.name;
    // One count across the login connection and the session's.
    const uint16_t first = SequenceOf(md5.opening);
    EXPECT_EQ((std::vector<uint16_t>{SequenceOf(md5.keyRequest), SequenceOf(md5.login), SequenceOf(md5.close),
                                     SequenceOf(seen.signOn)}),
              (std::vector<uint16_t>{uint16_t(first + 1), uint16_t(first + 2), uint16_t(first + 3),
                                     uint16_t(first + 4)}))
        << c.name;
    EXPECT_EQ(SessionWindow::lastEnd, kEndDropped) << c.name << ": the session was reached";
  }
}

TEST(Md5Login, RefusalsSayWhyAsTheRoastedLoginsDo) {
  const Bytes url = Tlv(4, Text("http://refused.example/"));
  const struct {
    const char* name;
    Bytes answerToTheKeyRequest;  // empty: the key, then `reply`
    Bytes reply;
    SessionEnd end;
  } cases[] = {
      {"wrong password", {}, Md5Reply(Cat({Tlv(1, Text("12345")), url, Code(0x0005)})), kEndLoginRefused},
      {"unknown Uin", {}, Md5Reply(Cat({Tlv(1, Text("12345")), url, Code(0x0001)})), kEndLoginRefused},
      {"bad Uin", {}, Md5Reply(Cat({Code(0x0004), url})), kEndLoginRefused},
      {"rate limit", {}, Md5Reply(Cat({Code(0x0018)})), kEndRateLimited},
      {"reconnecting too fast", {}, Md5Reply(Cat({url, Code(0x001D)})), kEndRateLimited},
      {"another code", {}, Md5Reply(Cat({Code(0x0011)})), kEndLoginFailed},
      {"a reply without an address",
       {},
       Md5Reply(Cat({Tlv(1, Text("12345")), Tlv(6, kCookie)})),
       kEndLoginFailed},
      {"refused at once, for the key request",
       Md5Reply(Cat({Tlv(1, Text("12345")), url, Code(0x0001)})),
       {},
       kEndLoginRefused},
      {"refused at once on channel 4", Flap(4, Cat({url, Code(0x0018)})), {}, kEndRateLimited},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    Listener login;
    UseSettings(login.Port());
    g_settings.Md5Login = true;
    Bytes close, loginRequest;
    std::thread server([&] {
      SOCKET s = login.Accept();
      SendBytes(s, ServerHello());
      ReadFrameBytes(s);
      ReadFrameBytes(s);
      if (c.answerToTheKeyRequest.empty()) {
        SendBytes(s, KeyReply(Text("4242")));
        loginRequest = ReadFrameBytes(s);
        SendBytes(s, c.reply);
      } else {
        SendBytes(s, c.answerToTheKeyRequest);
      }
      close = ReadFrameBytes(s);
      PeerClosed(s);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    server.join();
    EXPECT_EQ(SessionWindow::lastEnd, c.end) << c.name;
    EXPECT_EQ(Unstamped(close), (Bytes{0x2A, 4, 0, 0, 0, 0})) << c.name << ": the close frame comes next";
    EXPECT_EQ(loginRequest.size(), c.answerToTheKeyRequest.empty() ? 150u : 0u) << c.name;
  }
}

TEST(Md5Login, WithTheBoxOffTheRoastedLoginGoesAsBefore) {
  Fresh fresh;
  Listener login;
  UseSettings(login.Port());
  g_settings.Md5Login = false;
  Bytes first;
  std::thread server([&] {
    SOCKET s = login.Accept();
    SendBytes(s, ServerHello());
    first = ReadFrameBytes(s);
    SendBytes(s, Flap(4, Code(0x0005)));
    ReadFrameBytes(s);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  // "abc" XOR F3 26 81.
  const Bytes payload = Cat({{0, 0, 0, 1}, Tlv(1, Text("12345")), Tlv(2, {0x92, 0x44, 0xE2}), kIdentity});
  EXPECT_EQ(Unstamped(first), Cat({{0x2A, 1, 0, 0}, Be16(payload.size()), payload}));
  EXPECT_EQ(SessionWindow::lastEnd, kEndLoginRefused);
}

// However the login server ends the connection before its reply has all arrived, the attempt
// says the server ended it (and not that the Uin or password were wrong).
TEST(LoginConnection, AServerThatClosesOrResetsIsToldAsSuch) {
  enum Where {
    kBeforeHello,
    kInHello,
    kAfterLoginFrame,
    kInReply,
    kResetInReply,
    kAfterKeyRequest,
    kAfterMd5Login
  };
  const struct {
    const char* name;
    Where where;
    bool md5;
  } cases[] = {
      {"before the hello", kBeforeHello, false},
      {"in the hello", kInHello, false},
      {"after the login frame", kAfterLoginFrame, false},
      {"in the reply", kInReply, false},
      {"by a reset in the reply", kResetInReply, false},
      {"after the key request", kAfterKeyRequest, true},
      {"after the MD5 login request", kAfterMd5Login, true},
      {"in the MD5 reply", kInReply, true},
  };
  for (const auto& c : cases) {
    Fresh fresh;
    Listener login;
    UseSettings(login.Port());
    g_settings.Md5Login = c.md5;
    std::thread server([&] {
      SOCKET s = login.Accept();
      const Bytes hello = ServerHello(), reply = Flap(4, Success(5190));
      if (c.where == kInHello) SendBytes(s, Bytes(hello.begin(), hello.begin() + 5));
      bool more = c.where != kBeforeHello && c.where != kInHello;
      if (more) {
        SendBytes(s, hello);
        ReadFrameBytes(s);  // the login frame, or the MD5 login's opening frame
        more = c.where != kAfterLoginFrame;
      }
      if (more && c.md5) {
        ReadFrameBytes(s);
        more = c.where != kAfterKeyRequest;
        if (more) {
          SendBytes(s, KeyReply(Text("1")));
          ReadFrameBytes(s);
          more = c.where != kAfterMd5Login;
        }
      }
      if (more) SendBytes(s, Bytes(reply.begin(), reply.begin() + 40));
      if (c.where == kResetInReply) {
        Reset(s);
        return;
      }
      shutdown(s, SD_SEND);
      PeerClosed(s);
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    EXPECT_TRUE(Ended(fresh.window)) << c.name;
    server.join();
    EXPECT_EQ(SessionWindow::lastEnd, kEndServerClosed) << c.name;
  }
}

TEST(LoginConnection, AReplyOfAnyLengthIsReadWhole) {
  Fresh fresh;
  Listener login, session;
  UseSettings(login.Port());
  const Bytes cookie(1500, 0xC0);
  Seen seen;
  std::thread server([&] {
    // News and a long URL before the address: the reply is some 3 KiB.
    ServeLogin(login.Accept(),
               Flap(4, Cat({Tlv(1, Text("12345")), Tlv(0x8E, Bytes(1200, 'n')), Tlv(4, Bytes(700, 'u')),
                            Tlv(5, Text("127.0.0.1:" + std::to_string(session.Port()))), Tlv(6, cookie)})),
               seen);
    SOCKET s = session.Accept();
    GreetSession(s, seen);
    closesocket(s);
  });
  ASSERT_TRUE(StartSession(RecordFrame));
  EXPECT_TRUE(Ended(fresh.window));
  server.join();
  EXPECT_EQ(Unstamped(seen.signOn),
            Cat({{0x2A, 1, 0, 0}, Be16(8 + cookie.size()), {0, 0, 0, 1}, Tlv(6, cookie)}));
  EXPECT_EQ(SessionWindow::lastEnd, kEndDropped);
}

// A server that sends a byte every half second, each well inside any single wait, still gets
// no more than the handshake's 30 s in all: then the attempt ends as not answered.
TEST(LoginConnection, TheWholeHandshakeIsBoundedHoweverSlowlyTheServerTrickles) {
  const struct {
    const char* name;
    bool sessionHello;  // the login goes through; the session server's hello trickles
  } cases[] = {{"the login reply", false}, {"the session server's hello", true}};
  for (const auto& c : cases) {
    Fresh fresh;
    Listener login, session;
    UseSettings(login.Port());
    std::atomic<bool> stop{false};
    std::atomic<size_t> trickled{0};
    // 106 bytes at two a second take 53 s.
    const Bytes slow = c.sessionHello ? Flap(1, Cat({{0, 0, 0, 1}, Bytes(96, 0xEE)}))
                                      : Flap(4, Cat({Tlv(1, Bytes(88, '1')), Code(0x0005)}));
    std::thread server([&] {
      SOCKET s = login.Accept();
      SendBytes(s, ServerHello());
      ReadFrameBytes(s);
      if (c.sessionHello) {
        SendBytes(s, LoginReply(session.Port()));
        ReadFrameBytes(s);
        closesocket(s);
        s = session.Accept();
      }
      for (uint8_t b : slow) {
        if (stop || send(s, reinterpret_cast<const char*>(&b), 1, 0) != 1) break;
        ++trickled;
        Sleep(500);
      }
      closesocket(s);
    });
    ASSERT_TRUE(StartSession(RecordFrame));
    const DWORD began = GetTickCount();
    EXPECT_TRUE(EndedWithin(60)) << c.name;
    const DWORD took = GetTickCount() - began;
    stop = true;
    server.join();
    EXPECT_EQ(SessionWindow::lastEnd, kEndNoAnswer) << c.name;
    EXPECT_LT(trickled.load(), slow.size()) << c.name << ": the server was still sending";
    std::printf("%s trickled: the attempt ended after %lu ms, %zu bytes in\n", c.name,
                static_cast<unsigned long>(took), trickled.load());
  }
}

TEST(ConnectSocket, TheProxyByNameIsResolvedWhenConnecting) {
  const struct {
    const char* host;
    bool made;
  } cases[] = {{"localhost", true}, {"127.0.0.1", true}, {"no-such-proxy.invalid", false}, {"", false}};
  for (const auto& c : cases) {
    Listener proxy;
    g_settings = {};
    g_settings.Socks4Enabled = 1;
    strcpy(g_settings.Socks4Host, c.host);
    g_settings.Socks4Port = proxy.Port();
    Bytes request;
    std::thread server([&] {
      if (!c.made) return;
      SOCKET s = proxy.Accept();
      uint8_t r[9];
      ReceiveExactly(s, r, 9);
      request.assign(r, r + 9);
      SendBytes(s, {0, 0x5A, 0, 0, 0, 0, 0, 0});
      PeerClosed(s);
      closesocket(s);
    });
    SOCKET client = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in target = {};
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(0x0A000001);
    target.sin_port = htons(5190);
    EXPECT_EQ(ConnectSocket(client, &target, sizeof target),
              c.made ? Connection::kMade : Connection::kProxyFailed)
        << c.host;
    closesocket(client);
    server.join();
    if (c.made) {
      EXPECT_EQ(request, (Bytes{4, 1, 0x14, 0x46, 10, 0, 0, 1, 0})) << c.host;
      EXPECT_EQ(target.sin_addr.s_addr, htonl(INADDR_LOOPBACK)) << c.host;
    }
  }
}
