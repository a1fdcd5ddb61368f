// The one reading of received texts into UTF-16: which reading each text takes, and that the
// result keeps to its buffer and never parts a character. The same cases run against the
// host stand-in and, under Wine, against the system's code page.
#include <gtest/gtest.h>

#include <string>

#include "tests/native/ansi_code_page.h"
#include "tests/native/received_wide_cases.h"
#include "util/received_wide.h"

namespace {

// The pointer leads into the string's own storage, so the string must outlive the call that reads
// it.
const uint8_t* BytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decoded into cap units followed by guard units that must stay as they are; the length the
// call returned must be the text's.
std::u16string Decoded(uint16_t charset, const std::string& bytes, size_t cap) {
  // Every unit starts as '#', so a missing terminator lets the text run on into the filler, and
  // its length no longer matches the one returned.
  std::u16string out(cap, u'#');
  out += u"GUARD";
  const size_t length = DecodeReceivedWide(charset, BytesOf(bytes), bytes.size(), out.data(), cap);
  if (out.substr(cap) != u"GUARD") return u"wrote past the buffer";
  const std::u16string text(out.c_str());
  if (text.size() != length) return u"returned another length";
  return text;
}

TEST(ReceivedWide, EachTextIsReadByItsCharacterSetAndItsBytes) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  for (const ReceivedWideCase& c : ReceivedWideCases()) {
    SCOPED_TRACE(c.name);
    // One unit for each byte and one for the terminator is enough here: a byte never gives more
    // than one unit, and a 4-byte UTF-8 character gives only two.
    EXPECT_EQ(Decoded(c.charset, c.bytes, c.bytes.size() + 1), c.shown);
    const ReceivedWideText held(c.charset, BytesOf(c.bytes), c.bytes.size());
    // Building the string from Length() checks the stored length as well; Text() alone would stop
    // at the first zero.
    EXPECT_EQ(std::u16string(held.Text(), held.Length()), c.shown);
  }
}

TEST(ReceivedWide, EndsAtANulAndIsCutOnlyBetweenCharacters) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  const std::string emoji = "\xF0\x9F\x98\x80";  // one character, two units
  const struct {
    const char* name;
    uint16_t charset;
    std::string bytes;
    // Counted in UTF-16 units, terminator included. "ab" and the emoji need 2 + 2 + 1 = 5; with 4
    // there is room for half the pair only, so the whole pair is dropped.
    size_t cap;
    std::u16string shown;
  } cases[] = {
      {"a NUL ends the text", 0, std::string("ab\0cd", 5), 16, u"ab"},
      {"a NUL ends a UTF-8 text", 0, std::string("\xC3\xA9\0\xC3\xA9", 5), 16, u"\u00E9"},
      {"a NUL ends an 8-bit text", 3, std::string("\xE9\0\xE9", 3), 16, u"\u00E9"},
      {"a zero unit ends a UCS-2 text", 2, Utf16Be(u"ok") + std::string(2, '\0') + Utf16Be(u"x"), 16, u"ok"},
      {"ASCII cut at its buffer", 0, "abcdef", 4, u"abc"},
      {"UTF-8 cut at its buffer", 0, "\xC3\xA9\xC3\xA9\xC3\xA9", 3, u"\u00E9\u00E9"},
      {"UTF-8 pair that does not fit", 0, "ab" + emoji, 4, u"ab"},
      {"UTF-8 pair that just fits", 0, "ab" + emoji, 5, u"ab\U0001F600"},
      {"UCS-2 pair that does not fit", 2, Utf16Be(u"ab\U0001F600"), 4, u"ab"},
      {"UCS-2 pair that just fits", 2, Utf16Be(u"ab\U0001F600c"), 5, u"ab\U0001F600"},
      {"ANSI cut at its buffer", 0, "caf\xE9s", 5, u"caf\u00E9"},
      {"8-bit cut at its buffer", 3, "\xE9\xE9\xE9", 2, u"\u00E9"},
      {"room for the terminator only", 2, Utf16Be(u"abc"), 1, u""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decoded(c.charset, c.bytes, c.cap), c.shown);
  }
  char16_t untouched = u'#';
  // With no room at all not even the terminator may be written, and the returned length is 0.
  EXPECT_EQ(DecodeReceivedWide(0, BytesOf(emoji), emoji.size(), &untouched, 0), 0u);
  EXPECT_EQ(untouched, u'#');
}

TEST(ReceivedWide, ATextAsLongAsAFrameIsKeptWhole) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  std::string ascii, utf8, ucs2, ansi;
  std::u16string asciiShown, shown;
  // The texts come to 30000 bytes in ASCII and ANSI, 45000 in UTF-8 and 60000 in UCS-2. The
  // changing letters make a lost or moved piece show.
  for (int i = 0; i < 30000; ++i) {
    ascii += char('a' + i % 26);
    asciiShown += char16_t('a' + i % 26);
    utf8 += i % 2 ? "\xD0\x96" : "x";  // Ж
    ucs2 += Utf16Be(i % 2 ? u"\u0416" : u"x");
    ansi += i % 2 ? '\xFC' : 'x';
    shown += i % 2 ? u'\u0416' : u'x';
  }
  // The ANSI text has 0xFC where the others have a Cyrillic letter, which Windows-1252 lacks, so
  // its expected form is made by putting U+00FC in those places.
  std::u16string ansiShown = shown;
  for (char16_t& c : ansiShown)
    if (c == u'\u0416') c = u'\u00FC';
  // The last row gives charset 0 to bytes that are not valid UTF-8, since 0xFC cannot occur there,
  // so the whole text must be read by the ANSI code page. The rows hold references to avoid
  // copying the long strings.
  const struct {
    uint16_t charset;
    const std::string& bytes;
    const std::u16string& shown;
  } cases[] = {
      {0, ascii, asciiShown}, {0, utf8, shown}, {2, ucs2, shown}, {3, ansi, ansiShown}, {0, ansi, ansiShown}};
  for (const auto& c : cases) {
    const ReceivedWideText held(c.charset, BytesOf(c.bytes), c.bytes.size());
    EXPECT_EQ(std::u16string(held.Text(), held.Length()), c.shown) << c.charset;
  }
}

}  // namespace
