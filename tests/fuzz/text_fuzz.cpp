// Texts from the network: the reading of received texts in every character set into UTF-16,
// the UTF-8 and UCS-2 conversions, the forms a text is sent in, decimal parsing, the list's
// comparison.
#include <cstring>
#include <vector>

#include "util/charset.h"
#include "util/outgoing_text.h"
#include "util/received_wide.h"
#include "util/text.h"
#include "util/unicode.h"

namespace {

// UTF-16 with every surrogate in a pair: what the windows are given.
bool WellFormed(const char16_t* text, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    if (IsLowSurrogate(text[i])) return false;
    if (IsHighSurrogate(text[i]) && !(i + 1 < n && IsLowSurrogate(text[++i]))) return false;
  }
  return true;
}

// The text read into UTF-16, into room for all of it and into a small buffer; then sent back
// out in each form, which must read back as the same text.
void DecodeWide(uint16_t charset, const uint8_t* data, size_t size) {
  std::vector<char16_t> whole(size + 1, u'#');
  const size_t n = DecodeReceivedWide(charset, data, size, whole.data(), whole.size());
  if (n > size || whole[n] != 0 || !WellFormed(whole.data(), n)) __builtin_trap();
  char16_t small[8];
  const size_t cut = DecodeReceivedWide(charset, data, size, small, sizeof small / sizeof small[0]);
  if (cut > 7 || small[cut] != 0 || !WellFormed(small, cut)) __builtin_trap();

  std::vector<char> utf8(3 * n + 1);
  const size_t length = EncodeUtf8(whole.data(), n, utf8.data(), utf8.size());
  const auto* bytes = reinterpret_cast<const uint8_t*>(utf8.data());
  if (!IsValidUtf8(bytes, length)) __builtin_trap();
  std::vector<char16_t> again(length + 1);
  if (DecodeReceivedWide(kCharsetAscii, bytes, length, again.data(), again.size()) != n ||
      std::memcmp(again.data(), whole.data(), n * sizeof(char16_t)) != 0)
    __builtin_trap();

  std::vector<uint8_t> sent(MessageBytesRoom(n) + 1);
  uint16_t sentCharset;
  const size_t sentSize = EncodeMessageText(whole.data(), n, true, sent.data(), &sentCharset);
  std::vector<char16_t> back(sentSize + 1);
  if (DecodeReceivedWide(sentCharset, sent.data(), sentSize, back.data(), back.size()) != n ||
      std::memcmp(back.data(), whole.data(), n * sizeof(char16_t)) != 0)
    __builtin_trap();
  // The list's order is a total one: a text equals itself and two texts compare oppositely.
  std::vector<char16_t> other(small, small + cut + 1);
  if (CompareWideTexts(whole.data(), whole.data()) != 0 ||
      CompareWideTexts(whole.data(), other.data()) != -CompareWideTexts(other.data(), whole.data()))
    __builtin_trap();
  char search[32];
  EncodeSearchText(whole.data(), n, search, sizeof search);
  if (std::memchr(search, 0, sizeof search) == nullptr) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (uint16_t charset : {kCharsetAscii, kCharsetUcs2, kCharset8Bit}) {
    DecodeWide(charset, data, size);
  }

  std::vector<char> text(data, data + size);
  text.push_back(0);
  ParseDecimal(text.data());
  char digits[11];
  FormatDecimal(uint32_t(ParseDecimal(text.data())), digits);
  return 0;
}
