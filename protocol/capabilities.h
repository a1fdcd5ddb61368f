// Client capabilities: the 16-byte values a client announces in its location information and
// the server hands on in each contact's user information (TLV 0x000D of SNAC(03,0B)).
#pragma once
#include <cstdint>

#include "protocol/frame.h"

// {0946134E-4C7F-11D1-8222-444553540000}: "takes UTF-8 messages", the capability ICQ clients
// look for before they send a text as UCS-2.
inline constexpr uint8_t kCapabilityUtf8[16] = {0x09, 0x46, 0x13, 0x4E, 0x4C, 0x7F, 0x11, 0xD1,
                                                0x82, 0x22, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00};
constexpr size_t kCapabilitySize = sizeof kCapabilityUtf8;
// The user-information TLV that holds a contact's capability list.
constexpr uint16_t kTlvCapabilities = 0x000D;

// Whether a capability list (16-byte values back to back; a tail shorter than 16 bytes is no
// value) holds kCapabilityUtf8. Reads only within `list`.
bool HasUtf8Capability(FrameReader list);
