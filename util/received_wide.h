// Texts from the network into UTF-16, what the windows show. Every path that shows a received
// text reads it through DecodeReceivedWide, so each text is decoded exactly once, by one rule,
// however it came.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/charset.h"

// The UTF-16 form of `size` received bytes, into out (room for cap units, cut at cap - 1 on a
// character's edge, always NUL-terminated when cap > 0). Returns the units before the NUL.
// - kCharsetUcs2: read as UTF-16 big-endian: surrogate pairs kept, a half pair alone becomes
//   U+FFFD, an odd last byte is dropped, a zero unit ends the text;
// - kCharset8Bit: the ANSI code page;
// - any other word: 7-bit text as it stands; text with bytes of 0x80 and above is UTF-8 when
//   it is valid UTF-8, otherwise the ANSI code page (what older clients send).
// A NUL byte ends the text. No form takes more units than the bytes it came from, so room for
// size + 1 units never cuts it.
size_t DecodeReceivedWide(uint16_t charset, const uint8_t* bytes, size_t size, char16_t* out, size_t cap);

// The whole UTF-16 form of a received text, on the heap: as long as the frame made it.
// Empty when there is no memory for it.
class ReceivedWideText {
 public:
  ReceivedWideText(uint16_t charset, const uint8_t* bytes, size_t size);
  ~ReceivedWideText();
  ReceivedWideText(const ReceivedWideText&) = delete;
  ReceivedWideText& operator=(const ReceivedWideText&) = delete;
  const char16_t* Text() const { return text_ ? text_ : u""; }
  size_t Length() const { return length_; }

 private:
  char16_t* text_;
  size_t length_ = 0;
};
