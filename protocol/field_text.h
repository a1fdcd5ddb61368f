// Copying texts out of server frames into fixed buffers: always bounded by the frame and
// cut at the buffer, always NUL-terminated.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "util/text.h"

// The fixed buffers these texts are copied into; longer texts are cut.
constexpr size_t kByteCountedTextCapacity = 256;  // a text counted by one byte (a Uin), and its NUL
constexpr size_t kFieldCapacity = 512;            // a directory field, or a nickname as shown in a row
constexpr size_t kNicknameCapacity = 1024;        // a directory nickname, as stored and as shown
constexpr size_t kItemNameCapacity = 1024;        // a server-stored list item's name
constexpr size_t kGroupNameCapacity = 128;        // a server-stored group's name as shown (UTF-16)

// n bytes of server text into dst (cap bytes), cut at cap - 1, with a NUL after them.
inline void CopyField(char* dst, size_t cap, const uint8_t* src, size_t n) {
  CopyBytes(dst, src, unsigned(n < cap ? n : cap - 1));
}

// A Uin sent as one length byte and decimal text. False when the text does not lie wholly
// in the frame (a cut number would name another contact) or is not a Uin (ParseUin).
inline bool ReadUin(FrameReader& r, uint32_t* uin) {
  const uint8_t length = r.U8();
  const uint8_t* digits = r.Take(length);
  return r.Ok() && ParseUin(reinterpret_cast<const char*>(digits), length, uin);
}
