// The one rule for received texts, with UTF-16 as its result: which reading a text takes,
// decided from its character-set word and its bytes. The ANSI code page's is the platform's.
#include "util/received_wide.h"

#include <cstring>
#include <new>

#include "util/code_page.h"
#include "util/unicode.h"

namespace {

// UTF-16BE as it stands, up to a zero unit or `most` units, pairs kept whole.
size_t FromUtf16Be(const uint8_t* bytes, size_t size, char16_t* out, size_t most) {
  const size_t units = size / 2;
  size_t n = 0;
  for (size_t i = 0; i < units; ++i) {
    const char16_t u = char16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    if (u == 0) break;
    const bool paired = IsHighSurrogate(u) && i + 1 < units &&
                        IsLowSurrogate(char16_t(bytes[2 * i + 2] << 8 | bytes[2 * i + 3]));
    if (paired) {
      if (most - n < 2) break;
      out[n++] = u;
      out[n++] = char16_t(bytes[2 * i + 2] << 8 | bytes[2 * i + 3]);
      ++i;
      continue;
    }
    if (n == most) break;
    out[n++] = IsHighSurrogate(u) || IsLowSurrogate(u) ? kReplacementChar : u;
  }
  return n;
}

bool IsSevenBitBytes(const uint8_t* bytes, size_t n) {
  for (size_t i = 0; i < n; ++i)
    if (bytes[i] >= 0x80) return false;
  return true;
}

}  // namespace

size_t DecodeReceivedWide(uint16_t charset, const uint8_t* bytes, size_t size, char16_t* out, size_t cap) {
  if (cap == 0) return 0;
  const size_t most = cap - 1;
  size_t n = 0;
  if (charset == kCharsetUcs2) {
    n = FromUtf16Be(bytes, size, out, most);
  } else {
    const void* nul = size ? std::memchr(bytes, 0, size) : nullptr;
    const size_t length = nul ? size_t(static_cast<const uint8_t*>(nul) - bytes) : size;
    if (charset != kCharset8Bit && IsSevenBitBytes(bytes, length)) {
      n = length < most ? length : most;
      for (size_t i = 0; i < n; ++i) out[i] = char16_t(bytes[i]);
    } else if (charset != kCharset8Bit && IsValidUtf8(bytes, length)) {
      n = Utf8ToUtf16(bytes, length, out, most);
    } else {
      n = AnsiToUtf16(bytes, length, out, most);
    }
  }
  out[n] = 0;
  return n;
}

ReceivedWideText::ReceivedWideText(uint16_t charset, const uint8_t* bytes, size_t size)
    : text_(new (std::nothrow) char16_t[size + 1]) {
  if (text_) length_ = DecodeReceivedWide(charset, bytes, size, text_, size + 1);
}

ReceivedWideText::~ReceivedWideText() { delete[] text_; }
