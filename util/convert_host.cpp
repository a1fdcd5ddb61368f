// Host stand-in for the platform conversion: UTF-8 to Windows-1252, characters without a
// Windows-1252 form become '?'. Used only by host tests; the program uses convert_win32.cpp.
#include "util/text.h"

namespace {

// The characters of Windows-1252 bytes 0x80-0x9F. The five bytes the code page leaves
// unassigned stand for the control characters of the same value, as in the system's table.
// clang-format off
constexpr uint16_t kHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80-0x87
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88-0x8F
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90-0x97
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98-0x9F
};
// clang-format on

char ToWindows1252(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kHighRow[i] == c) return char(0x80 + i);
  return '?';
}

// Decodes one UTF-8 character at p. Returns the bytes used. A malformed sequence gives '?'
// for its longest valid beginning (at least one byte), as the system conversion does; the
// terminator is never a valid continuation, so nothing past it is read.
unsigned DecodeOne(const unsigned char* p, uint32_t* c) {
  const unsigned char b = p[0];
  *c = '?';
  if (b < 0x80) {
    *c = b;
    return 1;
  }
  unsigned length;
  uint32_t value;
  if (b >= 0xC2 && b <= 0xDF) {
    length = 2;
    value = b & 0x1Fu;
  } else if (b >= 0xE0 && b <= 0xEF) {
    length = 3;
    value = b & 0x0Fu;
  } else if (b >= 0xF0 && b <= 0xF4) {
    length = 4;
    value = b & 0x07u;
  } else {
    return 1;  // no such lead byte
  }
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  const unsigned char low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  for (unsigned i = 1; i < length; ++i) {
    const bool fits = i == 1 ? p[i] >= low && p[i] <= high : (p[i] & 0xC0) == 0x80;
    if (!fits) return i;
    value = value << 6 | (p[i] & 0x3Fu);
  }
  *c = value;
  return length;
}

}  // namespace

void ConvertUtf8ToAnsi(char* text) {
  // A character gives one byte, or two for one beyond U+FFFF (its two UTF-16 units become
  // one default character each, as the system does), and takes at least as many UTF-8
  // bytes, so writing behind the read position is safe.
  auto* in = reinterpret_cast<const unsigned char*>(text);
  char* out = text;
  while (*in != 0) {
    uint32_t c;
    in += DecodeOne(in, &c);
    if (c > 0xFFFF) *out++ = '?';
    *out++ = ToWindows1252(c);
  }
  *out = 0;
}
