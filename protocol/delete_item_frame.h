// The DeleteItemFrame: removes one buddy record from the server-stored contact list.
#pragma once
#include <cstddef>
#include <cstdint>

// 30 bytes of framing and up to 10 Uin digits.
constexpr size_t kDeleteItemFrameMax = 30 + 10;

// Builds SNAC(13,0A) for the buddy `uin` whose record carries `itemIds` (group id then item
// id, as the server gave them) into `buffer`, sequence number left 0. Returns the frame size
// (30 + digits), or 0 when the buffer is too small.
size_t BuildDeleteItemFrame(uint8_t* buffer, size_t capacity, uint32_t uin, const uint8_t itemIds[4]);
