// Host stand-ins for the platform conversions, with Windows-1252 as the ANSI code page: UTF-8
// and UCS-2 to it (characters without a Windows-1252 form become '?', as the system's
// conversions make them), and UTF-16 to and from it exactly. Used only by host tests; the
// program uses the system's (platform/).
#include "util/code_page.h"
#include "util/received_text.h"
#include "util/text.h"
#include "util/unicode.h"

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

char ToWindows1252(uint32_t c) {
  const int b = Windows1252Byte(c);
  return b < 0 ? '?' : char(b);
}

}  // namespace

void ConvertUtf8ToAnsi(char* text) {
  // A character gives one byte, or two for one beyond U+FFFF (its two UTF-16 units become
  // one default character each, as the system does), and takes at least as many UTF-8
  // bytes, so writing behind the read position is safe. A malformed sequence gives one '?'
  // for its longest valid beginning, as the system conversion does.
  auto* in = reinterpret_cast<const uint8_t*>(text);
  char* out = text;
  for (size_t left = TextLength(text); left > 0;) {
    uint32_t c;
    const unsigned used = DecodeUtf8Char(in, left, &c);
    in += used;
    left -= used;
    if (c == kNotUtf8) c = '?';
    if (c > 0xFFFF) *out++ = '?';
    *out++ = ToWindows1252(c);
  }
  *out = 0;
}

void ConvertUcs2BeToAnsi(const uint8_t* src, size_t size, char* dst, size_t cap) {
  if (cap == 0) return;
  // Each unit gives one byte, so a cut at cap - 1 units loses nothing that fits.
  size_t units = size / 2;
  if (units > cap - 1) units = cap - 1;
  size_t n = 0;
  for (; n < units; ++n) {
    const uint32_t c = uint32_t(src[2 * n]) << 8 | src[2 * n + 1];
    if (c == 0) break;
    // As the system: each half of a surrogate pair is a character without a code-page form.
    dst[n] = c >= 0xD800 && c <= 0xDFFF ? '?' : ToWindows1252(c);
  }
  dst[n] = 0;
}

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
