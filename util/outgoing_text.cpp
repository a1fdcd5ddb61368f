// Which form an outgoing text takes. The ANSI code page's form is the platform's; the others
// are written here.
#include "util/outgoing_text.h"

#include "util/charset.h"
#include "util/code_page.h"
#include "util/unicode.h"

size_t EncodeMessageText(const char16_t* text, size_t n, bool contactTakesUcs2, uint8_t* out,
                         uint16_t* charset) {
  if (IsSevenBit(text, n)) {
    for (size_t i = 0; i < n; ++i) out[i] = uint8_t(text[i]);
    *charset = kCharsetAscii;
    return n;
  }
  if (!contactTakesUcs2) {
    const size_t size = Utf16ToAnsiExact(text, n, reinterpret_cast<char*>(out), MessageBytesRoom(n));
    if (size != kNoAnsiForm) {
      *charset = kCharset8Bit;
      return size;
    }
  }
  // Surrogate pairs go as they stand: a peer that reads UCS-2 as UTF-16 shows them whole.
  for (size_t i = 0; i < n; ++i) {
    out[2 * i] = uint8_t(text[i] >> 8);
    out[2 * i + 1] = uint8_t(text[i]);
  }
  *charset = kCharsetUcs2;
  return 2 * n;
}

namespace {

// Whether every character of the text has a form in the ANSI code page, checked a slice at a
// time (a slice that parts a surrogate pair changes nothing: neither half has a form).
bool HasAnsiForm(const char16_t* text, size_t n) {
  constexpr size_t kSlice = 64;
  char ansi[MessageBytesRoom(kSlice)];
  for (size_t at = 0; at < n; at += kSlice) {
    const size_t units = n - at < kSlice ? n - at : kSlice;
    if (Utf16ToAnsiExact(text + at, units, ansi, sizeof ansi) == kNoAnsiForm) return false;
  }
  return true;
}

}  // namespace

size_t EncodeSearchText(const char16_t* text, size_t n, char* out, size_t cap) {
  if (cap == 0) return 0;
  if (!HasAnsiForm(text, n)) return EncodeUtf8(text, n, out, cap);
  // A character at a time, so a long text keeps the whole characters that fit.
  size_t size = 0;
  for (size_t i = 0; i < n; ++i) {
    char ansi[2];
    const size_t length = Utf16ToAnsiExact(text + i, 1, ansi, sizeof ansi);
    if (length == kNoAnsiForm || length > cap - 1 - size) break;
    for (size_t k = 0; k < length; ++k) out[size++] = ansi[k];
  }
  out[size] = 0;
  return size;
}
