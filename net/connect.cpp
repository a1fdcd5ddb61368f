// TCP connections: host lookup, the direct and proxied connect, and whole reads and writes.
#include "net/connect.h"

#include "protocol/frame.h"
#include "protocol/settings.h"
#include "protocol/socks4.h"

namespace {

// The piece a frame too big to keep is read and dropped in.
constexpr size_t kSkipPieceSize = 512;

bool WaitFor(SOCKET socket, bool write, DWORD seconds) {
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  timeval limit = {long(seconds), 0};
  // A failed non-blocking connect shows in the exception set, not as writable.
  int n = select(0, write ? nullptr : &ready, write ? &ready : nullptr, write ? &failed : nullptr, &limit);
  return n > 0 && FD_ISSET(socket, &ready);
}

// connect, given at most kAnswerSeconds: a blocking connect to an address that drops the
// request would otherwise wait as long as the system's own limit.
bool ConnectWithin(SOCKET socket, const sockaddr* target, int size) {
  u_long on = 1, off = 0;
  if (ioctlsocket(socket, FIONBIO, &on) != 0) return connect(socket, target, size) == 0;
  bool made = connect(socket, target, size) == 0;
  if (!made && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket, true, kAnswerSeconds)) {
    int error = 0, length = sizeof error;
    made =
        getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 && error == 0;
  }
  ioctlsocket(socket, FIONBIO, &off);
  return made;
}

}  // namespace

bool LookUpServer(const char* host, uint32_t port, sockaddr_in& address) {
  hostent* found = gethostbyname(host);
  if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list[0]) return false;
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  CopyMemory(&address.sin_addr, found->h_addr_list[0], 4);
  return true;
}

Connection ConnectSocket(SOCKET socket, sockaddr_in* address, int size) {
  sockaddr* target = reinterpret_cast<sockaddr*>(address);
  if (g_settings.Socks4Enabled != 1)
    return ConnectWithin(socket, target, size) ? Connection::kMade : Connection::kFailed;

  uint8_t request[kSocks4RequestSize];
  BuildSocks4Request(request, ntohl(address->sin_addr.s_addr), ntohs(address->sin_port));
  address->sin_addr.s_addr = htonl(g_settings.Socks4Address);
  address->sin_port = htons(uint16_t(g_settings.Socks4Port));

  uint8_t reply[kSocks4ReplySize];
  if (ConnectWithin(socket, target, size) && SendAll(socket, request, sizeof request) &&
      ReceiveExactly(socket, reply, sizeof reply) && Socks4Granted(reply))
    return Connection::kMade;
  return Connection::kProxyFailed;
}

bool ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size, bool* silent) {
  size_t got = 0;
  while (got < size) {
    if (!WaitFor(socket, false, kAnswerSeconds)) {
      if (silent) *silent = true;
      return false;
    }
    int n = recv(socket, reinterpret_cast<char*>(buffer + got), int(size - got), 0);
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

size_t ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity, bool* silent) {
  if (capacity < kFlapHeaderSize || !ReceiveExactly(socket, buffer, kFlapHeaderSize, silent)) return 0;
  size_t whole = kFlapHeaderSize + GetBe16(buffer + 4);
  if (whole > capacity) return 0;
  return ReceiveExactly(socket, buffer + kFlapHeaderSize, whole - kFlapHeaderSize, silent) ? whole : 0;
}

bool SkipFrame(SOCKET socket, bool* silent) {
  uint8_t piece[kSkipPieceSize];
  if (!ReceiveExactly(socket, piece, kFlapHeaderSize, silent)) return false;
  for (size_t left = GetBe16(piece + 4); left > 0;) {
    size_t take = left < sizeof piece ? left : sizeof piece;
    if (!ReceiveExactly(socket, piece, take, silent)) return false;
    left -= take;
  }
  return true;
}

bool SendAll(SOCKET socket, const uint8_t* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    int n = send(socket, reinterpret_cast<const char*>(data + sent), int(size - sent), 0);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket, true, kAnswerSeconds))
      continue;
    return false;
  }
  return true;
}
