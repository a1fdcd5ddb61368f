// Host stand-in for the platform conversion: UTF-8 to Windows-1252, characters without a
// Windows-1252 form become '?'. Used only by host tests; the program uses convert_win32.cpp.
#include "util/text.h"

namespace {

// Windows-1252 bytes 0x80-0x9F and the characters they stand for (0 = no character; the
// system conversion sends those five code points to the same byte values, and so do we).
constexpr uint16_t kHighRow[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

char ToWindows1252(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return char(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kHighRow[i] == c) return char(0x80 + i);
  return '?';
}

bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// Decodes one UTF-8 character at p (never past the terminator, which is no continuation
// byte). Returns the bytes used; a malformed sequence uses its first byte and gives '?'.
unsigned DecodeOne(const unsigned char* p, uint32_t* c) {
  const unsigned char b = p[0];
  unsigned length;
  uint32_t value, least;
  if (b < 0x80) { *c = b; return 1; }
  if (b >= 0xC2 && b <= 0xDF) { length = 2; value = b & 0x1Fu; least = 0x80; }
  else if (b >= 0xE0 && b <= 0xEF) { length = 3; value = b & 0x0Fu; least = 0x800; }
  else if (b >= 0xF0 && b <= 0xF4) { length = 4; value = b & 0x07u; least = 0x10000; }
  else { *c = '?'; return 1; }
  for (unsigned i = 1; i < length; ++i) {
    if (!IsContinuation(p[i])) { *c = '?'; return 1; }
    value = value << 6 | (p[i] & 0x3Fu);
  }
  // Overlong forms, surrogates and values past the last code point are not characters.
  if (value < least || (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF) {
    *c = '?';
    return 1;
  }
  *c = value;
  return length;
}

} // namespace

void ConvertUtf8ToAnsi(char* text) {
  // Every character takes at least one UTF-8 byte and gives exactly one byte, so writing
  // behind the read position is safe.
  auto* in = reinterpret_cast<const unsigned char*>(text);
  char* out = text;
  while (*in != 0) {
    uint32_t c;
    in += DecodeOne(in, &c);
    *out++ = ToWindows1252(c);
  }
  *out = 0;
}
