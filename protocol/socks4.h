// The SOCKS version 4 CONNECT request and the reply as the connector reads them.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kSocks4RequestSize = 9;
constexpr size_t kSocks4ReplySize = 8;

// CONNECT to `address` (first dotted field in the most significant byte) and `port`,
// with an empty user id.
void BuildSocks4Request(uint8_t request[kSocks4RequestSize], uint32_t address, uint16_t port);
// Only the status byte of the reply counts: 0x5A is "granted".
bool Socks4Granted(const uint8_t reply[kSocks4ReplySize]);

// Room of an IPv4 address in dotted form and its terminator.
constexpr unsigned kDottedAddressSize = 16;
// "a.b.c.d", four decimal fields of 0-255 and nothing else, as the number whose most
// significant byte is a. false for any other text.
bool ParseDottedAddress(const char* text, uint32_t& address);
// The number in that form, the first field from the most significant byte.
void FormatDottedAddress(uint32_t address, char text[kDottedAddressSize]);
