// Opening the program's TCP connections, directly or through the SOCKS4 proxy, and the
// blocking reads and writes of the handshakes that come before the receive loop. Every wait
// on the network here is bounded, so an attempt always ends.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

// How long a handshake waits for the server (a connection, a hello, a reply, the sign-on
// answers) before the attempt counts as not answered.
constexpr DWORD kAnswerSeconds = 30;

// The first IPv4 address of `host` (a name or a dotted address) with the low 16 bits of
// `port`. false when the host cannot be resolved.
bool LookUpServer(const char* host, uint32_t port, sockaddr_in& address);

enum class Connection {
  kMade,
  kFailed,       // refused, unreachable, or no answer within kAnswerSeconds
  kProxyFailed,  // the SOCKS4 proxy could not be reached, refused, or answered short
};

// Connects `socket` to `address`: directly, or through the SOCKS4 proxy of the settings when
// Socks4Enabled is exactly 1, in which case `address` is left holding the proxy's. The
// proxy's reply is read whole and not one byte more, so what follows it stays for the caller.
// Shows nothing: the caller tells the user.
Connection ConnectSocket(SOCKET socket, sockaddr_in* address, int size);

// Reads exactly `size` bytes; false when the connection ends or fails first, or when nothing
// arrives for kAnswerSeconds (then `silent`, when given, is set).
bool ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size, bool* silent = nullptr);
// Reads exactly one FLAP frame into `buffer`: its size, or 0 when the connection ended first,
// the server fell silent (`silent`) or the frame would not fit `capacity`.
size_t ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity, bool* silent = nullptr);
// Reads one FLAP frame of any length and drops it (a hello, whose content means nothing);
// the bytes after it stay in the socket. false as for ReceiveExactly.
bool SkipFrame(SOCKET socket, bool* silent = nullptr);
// Writes all `size` bytes, looping over partial writes; on a non-blocking socket it waits
// for room, a bounded time each time. false when the bytes could not all be written.
bool SendAll(SOCKET socket, const uint8_t* data, size_t size);
