// Texts from the network: the reading of received texts in every character set, the UTF-8 and
// UCS-2 conversions, decimal parsing, comparison.
#include <cstring>
#include <vector>

#include "util/received_text.h"
#include "util/text.h"

namespace {

// The text read in one character set, into room for all of it and into a small buffer.
void Decode(uint16_t charset, const uint8_t* data, size_t size) {
  std::vector<char> whole(size + 1, '#');
  DecodeReceivedText(charset, data, size, whole.data(), whole.size());
  if (std::memchr(whole.data(), 0, whole.size()) == nullptr) __builtin_trap();
  if (std::strlen(whole.data()) > size) __builtin_trap();  // never longer than the bytes received
  char small[8];
  DecodeReceivedText(charset, data, size, small, sizeof small);
  if (std::memchr(small, 0, sizeof small) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint16_t charset : {kCharsetAscii, kCharsetUcs2, kCharset8Bit}) Decode(charset, data, size);

  std::vector<char> text(data, data + size);
  text.push_back(0);
  size_t before = strlen(text.data());
  std::vector<char> converted(text);
  if (NeedsConversion(converted.data())) ConvertUtf8ToAnsi(converted.data());
  if (strlen(converted.data()) > before) __builtin_trap();  // never longer than the UTF-8 form

  ParseDecimal(text.data());
  CompareTexts(text.data(), converted.data());
  char digits[11];
  FormatDecimal(uint32_t(ParseDecimal(text.data())), digits);
  return 0;
}
