// The one reading of received texts: which conversion each text takes, and that the result
// keeps to its buffer. The same cases run against the host stand-ins and, under Wine, against
// the system conversions.
#include <gtest/gtest.h>

#include <string>

#include "tests/native/ansi_code_page.h"
#include "tests/native/received_text_cases.h"
#include "util/received_text.h"

namespace {

const uint8_t* BytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decoded into cap bytes followed by guard bytes that must stay as they are.
std::string Decoded(uint16_t charset, const std::string& bytes, size_t cap) {
  std::string out(cap, '#');
  out += "GUARD";
  DecodeReceivedText(charset, BytesOf(bytes), bytes.size(), out.data(), cap);
  if (out.substr(cap) != "GUARD") return "wrote past the buffer";
  return std::string(out.c_str());
}

TEST(ReceivedText, EachTextIsReadByItsCharacterSetAndItsBytes) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  for (const ReceivedTextCase& c : ReceivedTextCases()) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.charset, c.bytes, c.bytes.size() + 1), c.shown);
    EXPECT_STREQ(ReceivedText(c.charset, BytesOf(c.bytes), c.bytes.size()).Text(), c.shown.c_str());
  }
}

TEST(ReceivedText, EndsAtANulAndIsCutOnlyWhereItsBufferEnds) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  std::string twoByte;
  for (int i = 0; i < 20; ++i) twoByte += "\xC3\xA9";
  const struct {
    const char* name;
    uint16_t charset;
    std::string bytes;
    size_t cap;
    std::string shown;
  } cases[] = {
      {"a NUL ends the text", 0, std::string("ab\0cd", 5), 16, "ab"},
      {"a NUL ends an 8-bit text", 3, std::string("\xE9\0\xE9", 3), 16, "\xE9"},
      {"a zero unit ends a UCS-2 text", 2, Ucs2(u"ok") + std::string(2, '\0') + Ucs2(u"x"), 16, "ok"},
      // 40 bytes of UTF-8 are 20 letters: all of them fit 21 bytes, though the bytes do not.
      {"UTF-8 is converted before the cut", 0, twoByte, 21, std::string(20, '\xE9')},
      {"UTF-8 cut at its buffer", 0, twoByte, 6, std::string(5, '\xE9')},
      {"ANSI cut at its buffer", 0, "caf\xE9s", 5, "caf\xE9"},
      {"UCS-2 cut at its buffer", 2, Ucs2(u"\u00E9t\u00E9"), 3, "\xE9t"},
      {"room for the terminator only", 0, "abc", 1, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.charset, c.bytes, c.cap), c.shown);
  }
}

TEST(ReceivedText, ATextAsLongAsAFrameIsKeptWhole) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  std::string ascii, utf8, ucs2, ansi;
  for (int i = 0; i < 30000; ++i) {
    ascii += char('a' + i % 26);
    utf8 += i % 2 ? "\xC3\xBC" : "x";  // ü
    ucs2 += Ucs2(i % 2 ? u"\u00FC" : u"x");
    ansi += i % 2 ? '\xFC' : 'x';
  }
  EXPECT_EQ(ReceivedText(0, BytesOf(ascii), ascii.size()).Text(), ascii);
  EXPECT_EQ(ReceivedText(0, BytesOf(utf8), utf8.size()).Text(), ansi);
  EXPECT_EQ(ReceivedText(2, BytesOf(ucs2), ucs2.size()).Text(), ansi);
  EXPECT_EQ(ReceivedText(3, BytesOf(ansi), ansi.size()).Text(), ansi);
}

}  // namespace
