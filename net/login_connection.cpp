// The login handshake on its own connection. The hello is skipped whole, however long; then
// either the LoginFrame, or the MD5 login's opening frame, key request and login request; the
// reply is read whole, bounded by its FLAP length, and frames that are not what the
// handshake waits for are passed over until the deadline. A connection the server closes or
// resets says so, apart from a refusal.
#include "net/login_connection.h"

#include <cstring>

#include "net/connect.h"
#include "platform/scoped.h"
#include "protocol/frame_stream.h"
#include "protocol/settings.h"
#include "util/cipher.h"

namespace {

SessionEnd EndOf(Received received) {
  switch (received) {
    case Received::kSilent: return kEndNoAnswer;
    case Received::kClosed: return kEndServerClosed;
    default: return kEndLoginFailed;
  }
}

SessionEnd EndOf(LoginRefusal refusal) {
  switch (refusal) {
    case LoginRefusal::kWrongLogin: return kEndLoginRefused;
    case LoginRefusal::kRateLimited: return kEndRateLimited;
    default: return kEndLoginFailed;
  }
}

bool IsKeyReply(const uint8_t* frame, size_t size) {
  const uint8_t* key;
  size_t keySize;
  return ParseKeyReply(frame, size, key, keySize);
}

// Reads frames into `buffer` until one that `wanted` or IsLoginReply accepts.
Received ReceiveUntil(SOCKET socket, uint8_t* buffer, size_t& size, const Deadline& deadline,
                      bool (*wanted)(const uint8_t*, size_t)) {
  for (;;) {
    Received got = ReceiveFrame(socket, buffer, kMaxFrameSize, size, deadline);
    if (got != Received::kWhole || IsLoginReply(buffer, size) || (wanted && wanted(buffer, size))) return got;
  }
}

Received Send(SOCKET socket, const uint8_t* frame, size_t size) {
  return size && SendAll(socket, frame, size) ? Received::kWhole : Received::kClosed;
}

// After the hello: the LoginFrame, and the reply.
Received RoastedLogin(SOCKET socket, const Settings& settings, uint8_t* reply, size_t& replySize,
                      const Deadline& deadline) {
  uint8_t frame[kLoginScratchSize];
  const size_t size = BuildLoginFrame(settings.OwnUinText, settings.PasswordText, frame, sizeof frame);
  Received sent = Send(socket, frame, size);
  WipeBytes(frame, sizeof frame);  // it held the roasted password
  return sent == Received::kWhole ? ReceiveUntil(socket, reply, replySize, deadline, nullptr) : sent;
}

// After the hello: the opening frame and the key request; the key (or a refusal at once);
// the login request with the digest, and the reply.
Received Md5Login(SOCKET socket, const Settings& settings, uint8_t* reply, size_t& replySize,
                  const Deadline& deadline) {
  uint8_t frame[kLoginScratchSize];
  BuildFlapVersionFrame(frame);
  Received got = Send(socket, frame, kFlapVersionFrameSize);
  if (got == Received::kWhole)
    got = Send(socket, frame, BuildKeyRequestFrame(settings.OwnUinText, frame, sizeof frame));
  if (got == Received::kWhole) got = ReceiveUntil(socket, reply, replySize, deadline, IsKeyReply);
  if (got != Received::kWhole || IsLoginReply(reply, replySize)) return got;

  const uint8_t* key = nullptr;
  size_t keySize = 0;
  ParseKeyReply(reply, replySize, key, keySize);
  got =
      Send(socket, frame,
           BuildMd5LoginFrame(settings.OwnUinText, settings.PasswordText, key, keySize, frame, sizeof frame));
  WipeBytes(frame, sizeof frame);  // it held the digest of the password
  return got == Received::kWhole ? ReceiveUntil(socket, reply, replySize, deadline, nullptr) : got;
}

}  // namespace

SessionEnd ConnectionEnd(Connection connection) {
  return connection == Connection::kProxyFailed ? kEndProxyFailed : kEndCannotConnect;
}

bool LogIn(SessionRun& run, LoginResult& result) {
  // Options may rewrite the settings while this runs; work from one copy of them.
  Settings settings;
  std::memcpy(&settings, &g_settings, sizeof settings);
  settings.LoginHost[sizeof settings.LoginHost - 1] = 0;
  settings.OwnUinText[sizeof settings.OwnUinText - 1] = 0;
  settings.PasswordText[sizeof settings.PasswordText - 1] = 0;
  const uint32_t keepAlive = settings.KeepAliveSeconds;
  run.keepAliveMs =
      (keepAlive >= 1 && keepAlive <= kLongestKeepAliveSeconds ? keepAlive : kLongestKeepAliveSeconds) * 1000;

  bool ok = false;
  sockaddr_in address;
  ScopedHeapBlock<uint8_t> reply(kMaxFrameSize);
  SOCKET socket = INVALID_SOCKET;
  run.end = kEndCannotConnect;
  if (!LookUpServer(settings.LoginHost, settings.LoginPort, address)) {
    run.end = kEndBadHost;
  } else if ((socket = NewTcpSocket()) != INVALID_SOCKET && AttachSocket(run, socket)) {
    const Deadline deadline;
    Connection connection = ConnectSocket(socket, &address, sizeof address, deadline);
    if (connection != Connection::kMade) {
      run.end = ConnectionEnd(connection);
    } else if (!RunStopped(run)) {  // Offline during the connect: nothing is sent
      size_t size = 0;
      Received got = SkipFrame(socket, deadline);
      if (got == Received::kWhole)
        got = (settings.Md5Login ? Md5Login : RoastedLogin)(socket, settings, reply.Get(), size, deadline);
      ok = got == Received::kWhole && ParseLoginReply(reply.Get(), size, result);
      if (!ok)
        run.end = got == Received::kWhole ? EndOf(ClassifyLoginRefusal(reply.Get(), size)) : EndOf(got);
      WipeBytes(reply.Get(), kMaxFrameSize);  // the cookie is the session's key
      uint8_t close[kCloseFrameSize];
      BuildCloseFrame(close);
      SendAll(socket, close, sizeof close);
    }
    DetachSocket(run, socket);
  }
  WipeBytes(&settings, sizeof settings);
  return ok;
}
