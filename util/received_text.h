// Texts from the network into the ANSI code page the windows show. Every path that shows a
// received text reads it through DecodeReceivedText, so each text is converted exactly once,
// by one rule, however it came.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/charset.h"

// The ANSI form of `size` received bytes, into out (cap bytes, cut at cap - 1, always
// NUL-terminated):
// - kCharsetUcs2: decoded from UCS-2 (an odd last byte is ignored, a zero unit ends the text);
// - kCharset8Bit: taken as it stands;
// - any other word: 7-bit text as it stands; text with bytes of 0x80 and above converted from
//   UTF-8 when it is valid UTF-8, and taken as it stands when it is not (what Tovi itself and
//   older clients send: ANSI bytes).
// A NUL byte ends the text. The ANSI form is never longer than the bytes it came from, so
// room for size + 1 bytes never cuts it.
void DecodeReceivedText(uint16_t charset, const uint8_t* bytes, size_t size, char* out, size_t cap);

// The whole ANSI form of a received text, on the heap: as long as the frame made it.
// Empty when there is no memory for it.
class ReceivedText {
 public:
  ReceivedText(uint16_t charset, const uint8_t* bytes, size_t size);
  ~ReceivedText();
  ReceivedText(const ReceivedText&) = delete;
  ReceivedText& operator=(const ReceivedText&) = delete;
  const char* Text() const { return text_ ? text_ : ""; }

 private:
  char* text_;
};
