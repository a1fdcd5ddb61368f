// Text and number helpers shared by every part of the program: NUL-terminated single-byte
// texts, counted texts from server data, and decimal numbers.
#include "util/text.h"

#include <cstring>

unsigned TextLength(const char* text) {
  // The library routine already scans a word at a time without reading past the terminator's
  // word in a way the language forbids us to.
  return unsigned(std::strlen(text));
}

unsigned TextLengthWithin(const char* text, unsigned most) {
  unsigned n = 0;
  while (n < most && text[n]) ++n;
  return n;
}

int32_t ParseDecimal(const char* text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  if (*p == 0) return 0;
  // Anything below '.' in the first position (the minus sign among others) marks a negative
  // number; every byte from '0' up counts as a digit until the first byte below '0'.
  const bool negative = *p < '.';
  if (negative) ++p;
  uint32_t value = 0;
  for (; *p >= '0'; ++p) value = value * 10u + uint32_t(*p - '0');
  return int32_t(negative ? 0u - value : value);
}

bool ParseUin(const char* digits, size_t length, uint32_t* uin) {
  if (length == 0 || length > 10) return false;
  uint64_t value = 0;
  for (size_t i = 0; i < length; ++i) {
    if (digits[i] < '0' || digits[i] > '9') return false;
    value = value * 10 + uint64_t(digits[i] - '0');
  }
  if (value > UINT32_MAX) return false;
  *uin = uint32_t(value);
  return true;
}

void CopyCountedText(char* destination, const uint8_t* counted) {
  const unsigned count = unsigned(counted[0]) << 8 | counted[1];
  if (count == 0) return;
  std::memcpy(destination, counted + 2, count);
  destination[count] = 0;
}

void CopyText(char* destination, const char* source) {
  std::memcpy(destination, source, std::strlen(source) + 1);
}

void CopyBytes(char* destination, const void* source, unsigned count) {
  if (count != 0) std::memcpy(destination, source, count);
  destination[count] = 0;
}

void AppendText(char* out, size_t cap, size_t* used, const char* text) {
  for (; *text && *used + 1 < cap; ++text) out[(*used)++] = *text;
  out[*used] = 0;
}

bool TextsDiffer(const char* a, const char* b) { return std::strcmp(a, b) != 0; }

void FormatDecimal(uint32_t value, char* destination) {
  // Digits come out least significant first into scratch, then go to the destination in
  // order, so exactly the digits and the terminator are written there. value / 10 is a
  // multiplication by the rounded-up reciprocal 0xCCCCCCCD / 2^35, exact for every 32-bit
  // value; it is written out because the size-optimised program build would otherwise
  // divide for every digit.
  char digits[10];
  unsigned n = 0;
  do {
    const auto quotient = uint32_t((uint64_t(value) * 0xCCCCCCCDu) >> 35);
    digits[n++] = char('0' + (value - quotient * 10u));
    value = quotient;
  } while (value != 0);
  for (unsigned i = 0; i < n; ++i) destination[i] = digits[n - 1 - i];
  destination[n] = 0;
}

void ZeroFill(void* destination, unsigned count) {
  // Whole 32-bit words only: a count that is not a multiple of 4 leaves its last 1-3 bytes.
  std::memset(destination, 0, count & ~3u);
}
