// Texts from the network: UTF-8 and UCS-2 conversions, decimal parsing, comparison.
#include <cstring>
#include <vector>

#include "util/text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<char> text(data, data + size);
  text.push_back(0);
  size_t before = strlen(text.data());
  std::vector<char> converted(text);
  if (NeedsConversion(converted.data())) ConvertUtf8ToAnsi(converted.data());
  if (strlen(converted.data()) > before) __builtin_trap();  // never longer than the UTF-8 form

  std::vector<char> ansi(size / 2 + 1);
  ConvertUcs2BeToAnsi(data, size, ansi.data(), ansi.size());
  if (memchr(ansi.data(), 0, ansi.size()) == nullptr) __builtin_trap();

  ParseDecimal(text.data());
  CompareTexts(text.data(), converted.data());
  char digits[11];
  FormatDecimal(uint32_t(ParseDecimal(text.data())), digits);
  return 0;
}
