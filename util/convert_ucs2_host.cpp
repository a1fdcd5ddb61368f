// Host stand-in for the UCS-2 to ANSI conversion: the text goes to UTF-8 and then through
// the host UTF-8 stand-in, so both conversions map characters the same way. Host tests only.
#include "util/text.h"

namespace {

uint32_t GetBe16Unit(const uint8_t* p) { return uint32_t(p[0]) << 8 | p[1]; }

// Appends the UTF-8 form of c (below 0x10000); false when it does not fit.
bool PutUtf8(uint32_t c, char* out, size_t cap, size_t* used) {
  char b[3];
  size_t n;
  if (c < 0x80) {
    b[0] = char(c);
    n = 1;
  } else if (c < 0x800) {
    b[0] = char(0xC0 | c >> 6);
    b[1] = char(0x80 | (c & 0x3F));
    n = 2;
  } else {
    b[0] = char(0xE0 | c >> 12);
    b[1] = char(0x80 | (c >> 6 & 0x3F));
    b[2] = char(0x80 | (c & 0x3F));
    n = 3;
  }
  if (n > cap - *used) return false;
  for (size_t i = 0; i < n; ++i) out[(*used)++] = b[i];
  return true;
}

}  // namespace

void ConvertUcs2BeToAnsi(const uint8_t* src, size_t size, char* dst, size_t cap) {
  if (cap == 0) return;
  // Each unit gives at most one ANSI byte, so a cut at cap - 1 units loses nothing that fits.
  size_t units = size / 2;
  if (units > cap - 1) units = cap - 1;
  char utf8[3 * 1024 + 1];
  size_t used = 0;
  for (size_t i = 0; i < units; ++i) {
    uint32_t c = GetBe16Unit(src + 2 * i);
    if (c == 0) break;
    if (c >= 0xD800 && c <= 0xDFFF) c = '?';  // as the system: each half of a pair is unmappable
    if (!PutUtf8(c, utf8, sizeof utf8 - 1, &used)) break;
  }
  utf8[used] = 0;
  if (NeedsConversion(utf8)) ConvertUtf8ToAnsi(utf8);
  const size_t n = TextLength(utf8);
  CopyBytes(dst, utf8, unsigned(n < cap ? n : cap - 1));
}
