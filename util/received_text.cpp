// The one rule for received texts: which conversion a text takes, decided from its
// character-set word and its bytes. The conversions themselves are the platform's.
#include "util/received_text.h"

#include <cstring>
#include <new>

#include "util/text.h"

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
  const uint8_t high = b == 0xED ? 0x9F : b == 0xF4 ? 0x8F : 0xBF;
  for (unsigned i = 1; i < length; ++i) {
    if (i >= n) return i;
    const bool fits = i == 1 ? p[i] >= low && p[i] <= high : (p[i] & 0xC0) == 0x80;
    if (!fits) return i;
    value = value << 6 | (p[i] & 0x3Fu);
  }
  *c = value;
  return length;
}

bool IsValidUtf8(const uint8_t* bytes, size_t n) {
  for (size_t at = 0; at < n;) {
    uint32_t c;
    at += DecodeUtf8Char(bytes + at, n - at, &c);
    if (c == kNotUtf8) return false;
  }
  return true;
}

namespace {

bool HasHighBytes(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] >= 0x80) return true;
  return false;
}

void CopyCut(char* out, size_t cap, const void* bytes, size_t n) {
  CopyBytes(out, bytes, unsigned(n < cap ? n : cap - 1));
}

// Valid UTF-8 of n bytes, converted whole and then cut to the room there is: a cut before
// the conversion could fall inside a character and would keep less than fits.
void CopyFromUtf8(char* out, size_t cap, const uint8_t* bytes, size_t n) {
  if (n < cap) {
    CopyBytes(out, bytes, unsigned(n));
    ConvertUtf8ToAnsi(out);
    return;
  }
  char* whole = new (std::nothrow) char[n + 1];
  if (whole) {
    CopyBytes(whole, bytes, unsigned(n));
    ConvertUtf8ToAnsi(whole);
    CopyCut(out, cap, whole, TextLength(whole));
    delete[] whole;
    return;
  }
  // Without memory for the whole text: the characters that fit, converted in place.
  size_t fits = 0;
  for (uint32_t c; fits < n;) {
    const unsigned step = DecodeUtf8Char(bytes + fits, n - fits, &c);
    if (fits + step > cap - 1) break;
    fits += step;
  }
  CopyBytes(out, bytes, unsigned(fits));
  ConvertUtf8ToAnsi(out);
}

}  // namespace

void DecodeReceivedText(uint16_t charset, const uint8_t* bytes, size_t size, char* out, size_t cap) {
  if (cap == 0) return;
  if (charset == kCharsetUcs2) return ConvertUcs2BeToAnsi(bytes, size, out, cap);
  const void* nul = size ? std::memchr(bytes, 0, size) : nullptr;
  const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes) : size;
  if (charset != kCharset8Bit && HasHighBytes(bytes, n) && IsValidUtf8(bytes, n))
    return CopyFromUtf8(out, cap, bytes, n);
  CopyCut(out, cap, bytes, n);
}

ReceivedText::ReceivedText(uint16_t charset, const uint8_t* bytes, size_t size)
    : text_(new (std::nothrow) char[size + 1]) {
  if (text_) DecodeReceivedText(charset, bytes, size, text_, size + 1);
}

ReceivedText::~ReceivedText() { delete[] text_; }
