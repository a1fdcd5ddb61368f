// UTF-16 to UTF-8 and back, with the room given: whole characters only, pairs kept together,
// and a half pair never written as though it were a character.
#include <gtest/gtest.h>

#include <string>

#include "util/unicode.h"

namespace {

// Encoded into cap bytes followed by guard bytes that must stay as they are.
std::string Encoded(const std::u16string& text, size_t cap) {
  std::string out(cap, '#');
  out += "GUARD";
  const size_t size = EncodeUtf8(text.data(), text.size(), out.data(), cap);
  if (out.substr(cap) != "GUARD") return "wrote past the buffer";
  const std::string written(out.c_str());
  if (written.size() != size) return "returned another size";
  return written;
}

TEST(Utf8, EncodesEveryRangeAndHalfPairsAsTheReplacementCharacter) {
  const struct {
    const char* name;
    std::u16string text;
    std::string utf8;
  } cases[] = {
      {"ASCII", u"Bob 7", "Bob 7"},
      {"two bytes", u"\u00E9\u07FF", "\xC3\xA9\xDF\xBF"},
      {"three bytes", u"\u0800\u65E5\uFFFD", "\xE0\xA0\x80\xE6\x97\xA5\xEF\xBF\xBD"},
      {"four bytes", u"\U00010000\U0001F600\U0010FFFF", "\xF0\x90\x80\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF"},
      {"a high surrogate alone", std::u16string(u"a") + char16_t(0xD83D) + u"b",
       "a\xEF\xBF\xBD"
       "b"},
      {"a low surrogate alone", std::u16string(u"a") + char16_t(0xDE00), "a\xEF\xBF\xBD"},
      {"pair in the wrong order", std::u16string{char16_t(0xDE00), char16_t(0xD83D)},
       "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"empty", u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(Encoded(c.text, 64), c.utf8) << c.name;
}

TEST(Utf8, KeepsTheWholeCharactersThatFit) {
  const std::u16string text = u"a\u00E9\U0001F600z";  // 1 + 2 + 4 + 1 bytes
  const struct {
    size_t cap;
    std::string utf8;
  } cases[] = {{0, ""},
               {1, ""},
               {2, "a"},
               {3, "a"},
               {4, "a\xC3\xA9"},
               {7, "a\xC3\xA9"},
               {8, "a\xC3\xA9\xF0\x9F\x98\x80"},
               {10, "a\xC3\xA9\xF0\x9F\x98\x80z"}};
  for (const auto& c : cases) {
    if (c.cap == 0) {
      char untouched = '#';
      EXPECT_EQ(EncodeUtf8(text.data(), text.size(), &untouched, 0), 0u);
      EXPECT_EQ(untouched, '#');
      continue;
    }
    EXPECT_EQ(Encoded(text, c.cap), c.utf8) << c.cap;
  }
}

TEST(Utf8, DecodesToUtf16WithinItsRoom) {
  const std::string utf8 = "a\xC3\xA9\xF0\x9F\x98\x80z";
  const struct {
    size_t cap;
    std::u16string text;
  } cases[] = {{0, u""},
               {1, u"a"},
               {2, u"a\u00E9"},
               {3, u"a\u00E9"},
               {4, u"a\u00E9\U0001F600"},
               {5, u"a\u00E9\U0001F600z"},
               {9, u"a\u00E9\U0001F600z"}};
  for (const auto& c : cases) {
    std::u16string out(c.cap, u'#');
    out += u"GUARD";
    const size_t units =
        Utf8ToUtf16(reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), out.data(), c.cap);
    EXPECT_EQ(out.substr(c.cap), u"GUARD") << c.cap;
    EXPECT_EQ(out.substr(0, units), c.text) << c.cap;
  }
}

TEST(Utf16, CutsNeverLeaveHalfAPair) {
  const std::u16string text = u"ab\U0001F600c";  // a b high low c
  const struct {
    size_t most;
    size_t kept;
  } cases[] = {{0, 0}, {2, 2}, {3, 2}, {4, 4}, {5, 5}, {9, 5}};
  for (const auto& c : cases) EXPECT_EQ(WholeUnits(text.data(), text.size(), c.most), c.kept) << c.most;
  EXPECT_TRUE(IsSevenBit(u"plain \r\n text", 14));
  EXPECT_FALSE(IsSevenBit(u"caf\u00E9", 4));
  EXPECT_EQ(WideLength(u"\U0001F600!"), 3u);
}

// The list's text order: unit by unit, the terminator included; the 7-bit units by their
// value, upper case before lower case, and every other unit before all of them.
TEST(CompareWideTexts, SevenBitByValueAndEveryOtherUnitBeforeThem) {
  const struct {
    const char16_t* a;
    const char16_t* b;
    int result;
  } cases[] = {
      {u"Zed", u"adam", -1},
      {u"abc", u"abd", -1},
      {u"abd", u"abc", 1},
      {u"abc", u"abc", 0},
      {u"", u"", 0},
      {u"abc", u"abcd", -1},
      {u"abcd", u"abc", 1},
      // A unit of 0x80 and above sorts before the terminator and before every 7-bit one.
      {u"abc", u"abc\u00E9", 1},
      {u"abc\uFFFF", u"abc", -1},
      {u"\u0080", u"0", -1},
      {u"\u0416", u" ", -1},
      {u"\U0001F600", u"!", -1},
      // Among themselves, by their values.
      {u"\u00FF", u"\u0080", 1},
      {u"\u0416", u"\u65E5", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(CompareWideTexts(c.a, c.b), c.result);
}

TEST(Utf16, AppendedTextsKeepTheirTerminatorAndTheirPairs) {
  char16_t out[6];
  size_t used = 0;
  out[0] = 0;
  AppendAscii(out, 6, &used, "ab");
  AppendWide(out, 6, &used, u"\U0001F600\U0001F600");  // room for one pair only
  EXPECT_EQ(std::u16string(out), u"ab\U0001F600");
  AppendAscii(out, 6, &used, "xyz");
  EXPECT_EQ(std::u16string(out), u"ab\U0001F600x");
  EXPECT_EQ(used, 5u);
  char16_t digits[4];
  WidenAscii("12345", digits, 4);
  EXPECT_EQ(std::u16string(digits), u"123");
}

}  // namespace
