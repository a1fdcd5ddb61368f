// Opening the program's TCP connections, directly or through the SOCKS4 proxy, and the
// blocking reads and writes of the handshakes that come before the receive loop. Every wait
// on the network here is bounded by the handshake's one deadline, so an attempt always ends,
// however slowly the server answers.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

// How long a handshake may take in all (the connection, the proxy, a hello, the login and its
// reply) before the attempt counts as not answered; and, in the receive loop, the silence
// allowed while signing on.
constexpr DWORD kAnswerSeconds = 30;

// The moment a handshake must be over by, from its start.
class Deadline {
 public:
  explicit Deadline(DWORD seconds = kAnswerSeconds) : start_(GetTickCount()), limit_(seconds * 1000) {}
  // Milliseconds left, 0 once it has passed.
  DWORD Left() const {
    const DWORD gone = GetTickCount() - start_;
    return gone < limit_ ? limit_ - gone : 0;
  }

 private:
  DWORD start_, limit_;
};

inline SOCKET NewTcpSocket() { return socket(AF_INET, SOCK_STREAM, IPPROTO_TCP); }

// The first IPv4 address of `host` (a name or a dotted address) with the low 16 bits of
// `port`. false when the host cannot be resolved.
bool LookUpServer(const char* host, uint32_t port, sockaddr_in& address);

enum class Connection {
  kMade,
  kFailed,       // refused, unreachable, or no answer by the deadline
  kProxyFailed,  // the SOCKS4 proxy could not be resolved, reached, refused, or answered short
};

// Connects `socket` to `address`: directly, or through the SOCKS4 proxy of the settings when
// Socks4Enabled is exactly 1, its host resolved now, in which case `address` is left holding
// the proxy's. The proxy's reply is read whole and not one byte more, so what follows it stays
// for the caller. Shows nothing: the caller tells the user.
Connection ConnectSocket(SOCKET socket, sockaddr_in* address, int size,
                         const Deadline& deadline = Deadline());

// How a read of the handshake went.
enum class Received {
  kWhole,     // every byte asked for
  kClosed,    // the connection was closed or reset first
  kSilent,    // the deadline passed first
  kTooLarge,  // (ReceiveFrame) the frame would not fit the buffer
};

// Reads exactly `size` bytes by the deadline.
Received ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size, const Deadline& deadline = Deadline());
// Reads exactly one FLAP frame into `buffer`; its size in `frameSize`.
Received ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity, size_t& frameSize,
                      const Deadline& deadline = Deadline());
// Reads one FLAP frame of any length and drops it (a hello, whose content means nothing);
// the bytes after it stay in the socket.
Received SkipFrame(SOCKET socket, const Deadline& deadline = Deadline());
// Writes all `size` bytes, looping over partial writes; on a non-blocking socket it waits
// for room, a bounded time each time. false when the bytes could not all be written.
bool SendAll(SOCKET socket, const uint8_t* data, size_t size);
