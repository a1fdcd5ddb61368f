// TCP connections: host lookup, the direct and proxied connect, and whole reads and writes.
#include "transport/connect.h"

#include "shell/settings.h"
#include "transport/frame.h"
#include "transport/socks4.h"

namespace {
// How long one send may wait for room in the socket before the frame counts as not sent.
constexpr long kSendWaitSeconds = 10;
constexpr char kProxyFailureText[] = "Cannot connect to Socks4 proxy!";

// Winsock ignores select's first argument. A timeout returns 0 and an error SOCKET_ERROR, so only
// 1, the count of ready sockets, means there is room.
bool WaitUntilWritable(SOCKET socket) {
  fd_set writable;
  FD_ZERO(&writable);
  FD_SET(socket, &writable);
  timeval limit = {kSendWaitSeconds, 0};
  return select(0, nullptr, &writable, nullptr, &limit) == 1;
}
} // namespace

bool LookUpServer(const char* host, uint32_t port, sockaddr_in& address) {
  hostent* found = gethostbyname(host);
  if (!found || found->h_addrtype != AF_INET || found->h_length != 4 || !found->h_addr_list[0]) return false;
  address = {};
  address.sin_family = AF_INET;
  // Only the low 16 bits survive the cast: 65537 becomes port 1.
  address.sin_port = htons(uint16_t(port));
  // The hostent belongs to Winsock and later lookups on this thread may reuse it, so the address
  // is copied out and nothing is freed.
  CopyMemory(&address.sin_addr, found->h_addr_list[0], 4);
  return true;
}

bool ConnectSocket(SOCKET socket, sockaddr_in* address, int size) {
  sockaddr* target = reinterpret_cast<sockaddr*>(address);
  if (g_settings.Socks4Enabled != 1) return connect(socket, target, size) == 0;

  uint8_t request[kSocks4RequestSize];
  // The request must be built first: it takes the real destination from `address`, which the next
  // two lines overwrite with the proxy's.
  BuildSocks4Request(request, ntohl(address->sin_addr.s_addr), ntohs(address->sin_port));
  address->sin_addr.s_addr = htonl(g_settings.Socks4Address);
  address->sin_port = htons(uint16_t(g_settings.Socks4Port));

  uint8_t reply[kSocks4ReplySize];
  // Short-circuiting keeps the handshake in order, and a failure at any step falls through to the
  // one error box.
  if (connect(socket, target, size) == 0 && SendAll(socket, request, sizeof request) &&
      ReceiveExactly(socket, reply, sizeof reply) && Socks4Granted(reply))
    return true;
  ShowErrorBox(nullptr, kProxyFailureText);
  return false;
}

bool ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size) {
  size_t got = 0;
  while (got < size) {
    int n = recv(socket, reinterpret_cast<char*>(buffer + got), int(size - got), 0);
    // 0 means the peer closed the connection, a negative value an error; bytes already read stay
    // in `buffer`.
    if (n <= 0) return false;
    got += size_t(n);
  }
  return true;
}

size_t ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity) {
  if (capacity < kFlapHeaderSize || !ReceiveExactly(socket, buffer, kFlapHeaderSize)) return 0;
  // The payload length is big-endian at offset 4: bytes 01 02 add 258 to the header size.
  size_t whole = kFlapHeaderSize + GetBe16(buffer + 4);
  // The header has already been consumed here, and the payload is left unread in the stream.
  if (whole > capacity) return 0;
  return ReceiveExactly(socket, buffer + kFlapHeaderSize, whole - kFlapHeaderSize) ? whole : 0;
}

bool SendAll(SOCKET socket, const uint8_t* data, size_t size) {
  size_t sent = 0;
  while (sent < size) {
    int n = send(socket, reinterpret_cast<const char*>(data + sent), int(size - sent), 0);
    if (n > 0) {
      sent += size_t(n);
      continue;
    }
    // Only a full send buffer is retried, from `sent` onwards, so no byte goes out twice.
    if (n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && WaitUntilWritable(socket)) continue;
    return false;
  }
  return true;
}

void ShowErrorBox(HWND owner, const char* text) { MessageBoxA(owner, text, "Tovi - Error", MB_OK | MB_ICONERROR); }
