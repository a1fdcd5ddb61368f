// Host stand-ins for the platform conversions, with Windows-1252 as the ANSI code page: UTF-16
// to and from it exactly. Used only by host tests; the program uses the system's (platform/).
#include "util/code_page.h"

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

// The Windows-1252 byte of a character, or -1 when it has none.
int Windows1252Byte(uint32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return int(c);
  for (unsigned i = 0; i < 32; ++i)
    if (kHighRow[i] == c) return int(0x80 + i);
  return -1;
}

}  // namespace

size_t AnsiToUtf16(const uint8_t* bytes, size_t n, char16_t* out, size_t cap) {
  const size_t units = n < cap ? n : cap;
  for (size_t i = 0; i < units; ++i)
    out[i] = bytes[i] >= 0x80 && bytes[i] < 0xA0 ? char16_t(kHighRow[bytes[i] - 0x80]) : char16_t(bytes[i]);
  return units;
}

size_t Utf16ToAnsiExact(const char16_t* text, size_t n, char* out, size_t cap) {
  if (n > cap) return kNoAnsiForm;
  for (size_t i = 0; i < n; ++i) {
    const int b = Windows1252Byte(text[i]);
    if (b < 0) return kNoAnsiForm;
    out[i] = char(b);
  }
  return n;
}

bool IsAnsiLeadByte(unsigned char) { return false; }
