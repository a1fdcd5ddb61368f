// TCP connections: host lookup, the direct and proxied connect, and whole reads and writes.
#include "net/connect.h"

#include "protocol/frame.h"
#include "protocol/settings.h"
#include "protocol/socks4.h"

namespace {

// The piece a frame too big to keep is read and dropped in.
constexpr size_t kSkipPieceSize = 512;

// True only when the socket is ready in the direction asked for; a timeout, a failed select and a
// failed connect all come back as false.
bool WaitFor(SOCKET socket, bool write, DWORD milliseconds) {
  fd_set ready, failed;
  FD_ZERO(&ready);
  FD_ZERO(&failed);
  FD_SET(socket, &ready);
  FD_SET(socket, &failed);
  // select wants seconds and microseconds: 2500 ms becomes 2 s and 500000 µs.
  timeval limit = {long(milliseconds / 1000), long(milliseconds % 1000 * 1000)};
  // A failed non-blocking connect shows in the exception set, not as writable.
  int n = select(0, write ? nullptr : &ready, write ? &ready : nullptr, write ? &failed : nullptr, &limit);
  // A refused connect also makes n positive, through the exception set, so the count alone would
  // not prove the socket usable.
  return n > 0 && FD_ISSET(socket, &ready);
}

// connect, given until the deadline: a blocking connect to an address that drops the request
// would otherwise wait as long as the system's own limit.
bool ConnectWithin(SOCKET socket, const sockaddr* target, int size, const Deadline& deadline) {
  // The socket is non-blocking only while it connects, so that the wait can be cut at the
  // deadline; without that mode the connect runs under the system's limit.
  u_long on = 1, off = 0;
  if (ioctlsocket(socket, FIONBIO, &on) != 0) return connect(socket, target, size) == 0;
  bool made = connect(socket, target, size) == 0;
  if (!made && WSAGetLastError() == WSAEWOULDBLOCK && WaitFor(socket, true, deadline.Left())) {
    // The wait tells only that the attempt has ended; SO_ERROR holds its outcome, with 0 for
    // connected.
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
  // Nothing is written to address until the answer has passed as IPv4, so a failed lookup leaves
  // the caller's value as it was.
  if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list[0]) return false;
  address = {};
  address.sin_family = AF_INET;
  address.sin_port = htons(uint16_t(port));
  // The bytes are already in network order, unlike the port, and are copied out because Winsock
  // owns the hostent.
  CopyMemory(&address.sin_addr, found->h_addr_list[0], 4);
  return true;
}

// With the proxy on, address goes in as the server and is overwritten with the proxy once that is
// resolved; target points at the same memory, so the connect below then goes to the proxy.
Connection ConnectSocket(SOCKET socket, sockaddr_in* address, int size, const Deadline& deadline) {
  sockaddr* target = reinterpret_cast<sockaddr*>(address);
  if (g_settings.Socks4Enabled != 1)
    return ConnectWithin(socket, target, size, deadline) ? Connection::kMade : Connection::kFailed;

  uint8_t request[kSocks4RequestSize];
  // Must come before the lookup, which replaces the server's address and port that the request
  // carries.
  BuildSocks4Request(request, ntohl(address->sin_addr.s_addr), ntohs(address->sin_port));
  // Options may rewrite the proxy's host meanwhile: resolve a terminated copy of it.
  char host[kHostTextSize];
  CopyMemory(host, g_settings.Socks4Host, sizeof host);
  host[sizeof host - 1] = 0;
  if (!LookUpServer(host, g_settings.Socks4Port, *address)) return Connection::kProxyFailed;

  uint8_t reply[kSocks4ReplySize];
  if (ConnectWithin(socket, target, size, deadline) && SendAll(socket, request, sizeof request) &&
      ReceiveExactly(socket, reply, sizeof reply, deadline) == Received::kWhole && Socks4Granted(reply))
    return Connection::kMade;
  return Connection::kProxyFailed;
}

// The deadline covers the whole read, not each piece. Size 0 gives kWhole without touching the
// socket.
Received ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size, const Deadline& deadline) {
  size_t got = 0;
  while (got < size) {
    if (!WaitFor(socket, false, deadline.Left())) return Received::kSilent;
    int n = recv(socket, reinterpret_cast<char*>(buffer + got), int(size - got), 0);
    if (n <= 0) return Received::kClosed;  // closed, reset or failed: the connection is over
    got += size_t(n);
  }
  return Received::kWhole;
}

// frameSize stays 0 unless the result is kWhole. A frame over capacity is refused after its header
// has been read, with its body still in the stream.
Received ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity, size_t& frameSize,
                      const Deadline& deadline) {
  frameSize = 0;
  if (capacity < kFlapHeaderSize) return Received::kTooLarge;
  Received head = ReceiveExactly(socket, buffer, kFlapHeaderSize, deadline);
  if (head != Received::kWhole) return head;
  const size_t whole = kFlapHeaderSize + GetBe16(buffer + kFlapLengthOffset);
  if (whole > capacity) return Received::kTooLarge;
  Received rest = ReceiveExactly(socket, buffer + kFlapHeaderSize, whole - kFlapHeaderSize, deadline);
  if (rest == Received::kWhole) frameSize = whole;
  return rest;
}

Received SkipFrame(SOCKET socket, const Deadline& deadline) {
  uint8_t piece[kSkipPieceSize];
  Received got = ReceiveExactly(socket, piece, kFlapHeaderSize, deadline);
  if (got != Received::kWhole) return got;
  // The length is taken before the loop reuses piece: a body of 1200 bytes is read as 512, 512 and
  // 176.
  for (size_t left = GetBe16(piece + kFlapLengthOffset); got == Received::kWhole && left > 0;) {
    const size_t take = left < sizeof piece ? left : sizeof piece;
    got = ReceiveExactly(socket, piece, take, deadline);
    left -= take;
  }
  return got;
}

// send may take only part of the data, so the loop goes on from what was accepted; after false,
// some bytes may already have gone out.
bool SendAll(SOCKET socket, const uint8_t* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    int n = send(socket, reinterpret_cast<const char*>(data + sent), int(size - sent), 0);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK &&
        WaitFor(socket, true, kAnswerSeconds * 1000))
      continue;
    return false;
  }
  return true;
}
