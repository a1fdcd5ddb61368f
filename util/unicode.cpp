// UTF-8 and UTF-16: reading, checking and writing each form, bounded by the room given.
#include "util/unicode.h"

unsigned DecodeUtf8Char(const uint8_t* p, size_t n, uint32_t* c) {
  const uint8_t b = p[0];
  *c = kNotUtf8;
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
    return 1;  // no such lead byte (0xC0 and 0xC1 only ever begin overlong forms)
  }
  // The second byte's range excludes overlong forms, surrogates and values past U+10FFFF.
  const uint8_t low = b == 0xE0 ? 0xA0 : b == 0xF0 ? 0x90 : 0x80;
  // 0xED 0xA0 would begin the surrogate 0xD800, and 0xF4 0x90 the value 0x110000.
  const uint8_t high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  for (unsigned i = 1; i < length; ++i) {
    if (i >= n) return i;
    const bool fits = i == 1 ? p[i] >= low && p[i] <= high : (p[i] & 0xC0) == 0x80;
    // The byte that does not fit is left uncounted, so the caller resumes at it: in E2 41 the
    // first call takes one byte and the next reads 'A'.
    if (!fits) return i;
    // Each later byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
    value = value << 6 | (p[i] & 0x3Fu);
  }
  *c = value;
  return length;
}

bool IsValidUtf8(const uint8_t* bytes, size_t n) {
  for (size_t at = 0; at < n;) {
    uint32_t c;
    // A malformed sequence still takes at least one byte, so the loop always moves on.
    at += DecodeUtf8Char(bytes + at, n - at, &c);
    if (c == kNotUtf8) return false;
  }
  return true;
}

size_t WideLength(const char16_t* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

void AppendWide(char16_t* out, size_t cap, size_t* used, const char16_t* text) {
  // *used must be below cap on entry, because the subtraction is unsigned and would wrap.
  const size_t n = WholeUnits(text, WideLength(text), cap - 1 - *used);
  for (size_t i = 0; i < n; ++i) out[(*used)++] = text[i];
  out[*used] = 0;
}

void AppendAscii(char16_t* out, size_t cap, size_t* used, const char* text) {
  // The cast through uint8_t keeps a byte of 0x80 or above from being sign-extended where char is
  // signed.
  for (; *text && *used + 1 < cap; ++text) out[(*used)++] = char16_t(uint8_t(*text));
  out[*used] = 0;
}

void WidenAscii(const char* text, char16_t* out, size_t cap) {
  size_t used = 0;
  AppendAscii(out, cap, &used, text);
}

namespace {
// The rank of a unit in CompareWideTexts: the units of 0x80 and above come first.
int32_t Rank(char16_t u) { return u < 0x80 ? int32_t(u) : int32_t(u) - 0x10000; }
}  // namespace

int CompareWideTexts(const char16_t* a, const char16_t* b) {
  for (size_t i = 0;; ++i) {
    // The terminator ranks 0, above every unit from 0x80 up, so a text continued by such a unit
    // sorts before the shorter text. A difference at either terminator returns here, so neither
    // text is read past its end.
    if (a[i] != b[i]) return Rank(a[i]) > Rank(b[i]) ? 1 : -1;
    if (a[i] == 0) return 0;
  }
}

bool SameWideTexts(const char16_t* a, const char16_t* b) { return CompareWideTexts(a, b) == 0; }

bool IsSevenBit(const char16_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (text[i] >= 0x80) return false;
  return true;
}

size_t WholeUnits(const char16_t* text, size_t n, size_t most) {
  if (n <= most) return n;
  // text[most] is within the text because n is greater than most here. With most 3, the units 'a',
  // 'b', D83D, DE00 are cut to 2.
  return most > 0 && IsHighSurrogate(text[most - 1]) && IsLowSurrogate(text[most]) ? most - 1 : most;
}

uint32_t NextUtf16Char(const char16_t* text, size_t length, size_t* at) {
  const char16_t u = text[(*at)++];
  if (IsHighSurrogate(u) && *at < length && IsLowSurrogate(text[*at])) {
    const char16_t low = text[(*at)++];
    // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
    return 0x10000 + ((uint32_t(u) - 0xD800) << 10) + (uint32_t(low) - 0xDC00);
  }
  // Only the lone half is consumed; the unit after it is read as its own character next time.
  if (IsHighSurrogate(u) || IsLowSurrogate(u)) return kReplacementChar;
  return u;
}

unsigned EncodeUtf8Char(uint32_t c, uint8_t out[4]) {
  if (c < 0x80) {
    out[0] = uint8_t(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = uint8_t(0xC0 | c >> 6);
    out[1] = uint8_t(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = uint8_t(0xE0 | c >> 12);
    out[1] = uint8_t(0x80 | (c >> 6 & 0x3F));
    out[2] = uint8_t(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = uint8_t(0xF0 | c >> 18);
  out[1] = uint8_t(0x80 | (c >> 12 & 0x3F));
  out[2] = uint8_t(0x80 | (c >> 6 & 0x3F));
  out[3] = uint8_t(0x80 | (c & 0x3F));
  return 4;
}

unsigned EncodeUtf16Char(uint32_t c, char16_t out[2]) {
  if (c < 0x10000) {
    out[0] = char16_t(c);
    return 1;
  }
  // What is left has 20 bits, ten for each half: 0x1F600 becomes 0xF600, giving D83D and DE00.
  c -= 0x10000;
  out[0] = char16_t(0xD800 + (c >> 10));
  out[1] = char16_t(0xDC00 + (c & 0x3FF));
  return 2;
}

size_t Utf8ToUtf16(const uint8_t* bytes, size_t n, char16_t* out, size_t cap) {
  size_t units = 0;
  for (size_t at = 0; at < n;) {
    uint32_t c;
    const unsigned used = DecodeUtf8Char(bytes + at, n - at, &c);
    if (c == kNotUtf8) c = kReplacementChar;
    char16_t form[2];
    const unsigned length = EncodeUtf16Char(c, form);
    // Stops at the first character that does not fit, even if a shorter one follows, so the output
    // is an unbroken beginning of the text.
    if (cap - units < length) break;
    for (unsigned k = 0; k < length; ++k) out[units++] = form[k];
    at += used;
  }
  return units;
}

size_t EncodeUtf8(const char16_t* text, size_t n, char* out, size_t cap) {
  if (cap == 0) return 0;
  size_t size = 0;
  for (size_t i = 0; i < n;) {
    uint8_t bytes[4];
    // NextUtf16Char moves i on by one or two units, which is why the loop header has no step.
    const unsigned length = EncodeUtf8Char(NextUtf16Char(text, n, &i), bytes);
    // size stays at or below cap - 1, so this cannot wrap and the terminator has its byte. With
    // cap 5, a second three-byte character finds 1 byte left and is dropped whole.
    if (length > cap - 1 - size) break;
    for (unsigned k = 0; k < length; ++k) out[size++] = char(bytes[k]);
  }
  out[size] = 0;
  return size;
}
