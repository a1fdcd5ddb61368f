// The one rule for received texts: which conversion a text takes, decided from its
// character-set word and its bytes. The conversions themselves are the platform's.
#include "util/received_text.h"

#include <cstring>
#include <new>

#include "util/text.h"
#include "util/unicode.h"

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
