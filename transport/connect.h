// Opening the program's TCP connections, directly or through the SOCKS4 proxy, and the
// blocking reads and writes of the handshakes that come before the receive loop.
#pragma once
#include <winsock2.h>
#include <windows.h>
#include <cstddef>
#include <cstdint>

// The first IPv4 address of `host` (a name or a dotted address) with the low 16 bits of
// `port`. false when the host cannot be resolved.
bool LookUpServer(const char* host, uint32_t port, sockaddr_in& address);

// Connects `socket` to `address`: directly, or through the SOCKS4 proxy of the settings when
// Socks4Enabled is exactly 1, in which case `address` is left holding the proxy's. On the
// proxy path every failure has shown "Cannot connect to Socks4 proxy!" before it returns
// false; the proxy's reply is read whole and not one byte more, so what follows it stays for
// the caller.
bool ConnectSocket(SOCKET socket, sockaddr_in* address, int size);

// Reads exactly `size` bytes; false when the connection ends or fails first.
bool ReceiveExactly(SOCKET socket, uint8_t* buffer, size_t size);
// Reads exactly one FLAP frame into `buffer`: its size, or 0 when the connection ended first
// or the frame would not fit `capacity`.
size_t ReceiveFrame(SOCKET socket, uint8_t* buffer, size_t capacity);
// Writes all `size` bytes, looping over partial writes; on a non-blocking socket it waits
// for room, a bounded time each time. false when the bytes could not all be written.
bool SendAll(SOCKET socket, const uint8_t* data, size_t size);

// The program's error box: caption "Tovi - Error", an OK button.
void ShowErrorBox(HWND owner, const char* text);
