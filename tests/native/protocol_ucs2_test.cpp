// UCS-2 big-endian message texts into the ANSI code page (Windows-1252 here and under Wine).
#include <gtest/gtest.h>

#include <string>

#include "tests/native/hex.h"
#include "util/text.h"

namespace {

// The capacity includes the ending zero: with 3 bytes, "ABCD" becomes "AB". Each unit without a
// code-page form gives one question mark, so the pair D83D DE00 gives two.
TEST(Ucs2Text, ConvertsToTheCodePageCutAndTerminated) {
  const struct {
    const char* name;
    const char* ucs2;
    size_t cap;
    const char* ansi;
  } cases[] = {
      {"ASCII", "00 48 00 69", 16, "Hi"},
      {"Latin-1 letters", "00 E9 00 DF", 16, "\xE9\xDF"},
      {"euro sign", "20 AC", 16, "\x80"},
      {"no code-page form", "4E 2D 00 21", 16, "?!"},
      {"a character beyond UCS-2: one ? per unit, as the system does", "D8 3D DE 00 00 21", 16,
       "?"
       "?!"},
      {"odd last byte ignored", "00 41 00", 16, "A"},
      {"zero unit ends the text", "00 41 00 00 00 42", 16, "A"},
      {"cut at the buffer", "00 41 00 42 00 43 00 44", 3, "AB"},
      {"empty", "", 16, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<uint8_t> src = Hex(c.ucs2);
    std::string dst(c.cap + 1, '#');  // one guard byte past the buffer
    // The source length is in bytes, not units, which is how an odd last byte can arise.
    ConvertUcs2BeToAnsi(src.data(), src.size(), dst.data(), c.cap);
    EXPECT_STREQ(dst.c_str(), c.ansi);
    // The guard byte must survive in every case, above all where the text is cut.
    EXPECT_EQ(dst[c.cap], '#');
  }
}

}  // namespace
