// The forms of the texts Tovi sends, chosen by what each holds, and the ANSI code page's
// conversions they rest on. The same cases run against the host stand-in and, under Wine,
// against the system's code page (Windows-1252 in both).
#include <gtest/gtest.h>

#include <string>

#include "tests/native/ansi_code_page.h"
#include "util/charset.h"
#include "util/code_page.h"
#include "util/outgoing_text.h"

namespace {

// The character set and the bytes are compared together, since the same bytes mean another text
// under another character set.
struct Sent {
  uint16_t charset;
  std::string bytes;
  bool operator==(const Sent& other) const { return charset == other.charset && bytes == other.bytes; }
};

// Lets a failed comparison show the bytes in hex. The loop takes them as unsigned char, so 0xE9
// prints as e9 without sign extension, and std::dec is restored so that the next charset prints in
// decimal.
std::ostream& operator<<(std::ostream& out, const Sent& s) {
  out << "charset " << s.charset << ":";
  for (unsigned char c : s.bytes) out << ' ' << std::hex << unsigned(c) << std::dec;
  return out;
}

// Runs EncodeMessageText in a buffer of just the size MessageBytesRoom promises, with guard bytes
// behind it. A write past that room comes back as a Sent that no case expects.
Sent Message(const std::u16string& text, bool takesUcs2) {
  std::string out(MessageBytesRoom(text.size()), '#');
  out += "GUARD";
  // The starting charset is a value no case expects, so a call that leaves it unset fails the
  // comparison.
  Sent sent{0xFFFF, {}};
  const size_t size = EncodeMessageText(text.data(), text.size(), takesUcs2,
                                        reinterpret_cast<uint8_t*>(out.data()), &sent.charset);
  if (out.substr(MessageBytesRoom(text.size())) != "GUARD") return {0xFFFF, "wrote past the buffer"};
  sent.bytes = out.substr(0, size);
  return sent;
}

// Here cap counts the terminator. The returned size must equal the length up to the first zero, so
// a missing terminator or a wrong count is reported in place of the text.
std::string Search(const std::u16string& text, size_t cap) {
  std::string out(cap, '#');
  out += "GUARD";
  const size_t size = EncodeSearchText(text.data(), text.size(), out.data(), cap);
  if (out.substr(cap) != "GUARD") return "wrote past the buffer";
  if (std::string(out.c_str()).size() != size) return "returned another size";
  return out.c_str();
}

TEST(OutgoingText, AMessageGoesOutInTheFormWhatItHoldsCallsFor) {
  // The expected bytes hold for Windows-1252 only, so under another code page the test is skipped
  // and does not fail.
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  // UCS-2 goes high byte first, so U+0416 is 04 16. Those strings are built with an explicit
  // length, because a plain literal would end at its first zero byte. "\x80" and "5" are separate
  // literals, or the 5 would be read as part of the hex escape.
  const struct {
    const char* name;
    std::u16string text;
    // The flag decides only for texts that have an exact 8-bit form beyond ASCII. 7-bit text stays
    // ASCII either way, and text without a Windows-1252 form goes out as UCS-2 even when this is
    // false.
    bool takesUcs2;
    Sent sent;
  } cases[] = {
      {"7-bit text, byte for byte", u"Hi!\r\nok", false, {kCharsetAscii, "Hi!\r\nok"}},
      {"7-bit text to a contact taking UCS-2", u"Hi!", true, {kCharsetAscii, "Hi!"}},
      {"Windows-1252 letters",
       u"caf\u00E9 \u20AC5",
       false,
       {kCharset8Bit,
        "caf\xE9 \x80"
        "5"}},
      {"the same to a contact taking UCS-2",
       u"caf\u00E9",
       true,
       {kCharsetUcs2, std::string("\0c\0a\0f\0\xE9", 8)}},
      {"Cyrillic has no Windows-1252 form", u"\u0416a", false, {kCharsetUcs2, std::string("\x04\x16\0a", 4)}},
      {"one such letter in a Windows-1252 text",
       u"\u00E9\u4E2D",
       false,
       {kCharsetUcs2, std::string("\0\xE9\x4E\x2D", 4)}},
      {"a surrogate pair as it stands",
       u"\U0001F600",
       false,
       {kCharsetUcs2, std::string("\xD8\x3D\xDE\x00", 4)}},
      {"a look-alike is not a form (A with macron)",
       u"\u0100",
       false,
       {kCharsetUcs2, std::string("\x01\x00", 2)}},
      {"a combining accent is not composed",
       u"e\u0301",
       false,
       {kCharsetUcs2, std::string("\0e\x03\x01", 4)}},
      {"empty", u"", false, {kCharsetAscii, ""}},
  };
  for (const auto& c : cases) EXPECT_EQ(Message(c.text, c.takesUcs2), c.sent) << c.name;
}

TEST(OutgoingText, ASearchTextIsAnsiWhenItCanBeAndUtf8Otherwise) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  const struct {
    const char* name;
    std::u16string text;
    // A cap of 4 keeps three ANSI characters and the terminator. With 6, two Cyrillic letters take
    // 4 bytes; a third would need 7 with the terminator, so it is left out whole.
    size_t cap;
    std::string sent;
  } cases[] = {
      {"ASCII", u"bob@example.org", 64, "bob@example.org"},
      {"Windows-1252 letters", u"M\u00FCller", 32, "M\xFCller"},
      {"Cyrillic", u"\u0418\u0432\u0430\u043D", 32, "\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD"},
      {"one letter without a Windows-1252 form makes all of it UTF-8", u"\u00FC\u0416", 32,
       "\xC3\xBC\xD0\x96"},
      {"ANSI cut at its room", u"M\u00FCller", 4, "M\xFCl"},
      {"UTF-8 cut between characters", u"\u0418\u0432\u0430", 6, "\xD0\x98\xD0\xB2"},
      // Its last letter, far past the room, has no ANSI form: the part that fits is UTF-8.
      {"a long text decided by all of it", std::u16string(200, u'\u00FC') + u"\u0416", 8,
       "\xC3\xBC\xC3\xBC\xC3\xBC"},
  };
  for (const auto& c : cases) EXPECT_EQ(Search(c.text, c.cap), c.sent) << c.name;
}

TEST(CodePage, AnsiToUtf16AndBackByTheCodePage) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  // Windows-1252 assigns no character to 0x81, yet it must survive both ways as U+0081; 0x80 and
  // 0x9F map to code points beyond Latin-1.
  const std::string ansi = "a\x80\x81\x9F\xA0\xFF";
  const std::u16string wide = u"a\u20AC\u0081\u0178\u00A0\u00FF";
  char16_t units[16];
  const size_t n = AnsiToUtf16(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size(), units, 16);
  EXPECT_EQ(std::u16string(units, n), wide);
  // With too little room this direction fills what there is and returns the 3 units written.
  // Utf16ToAnsiExact refuses instead, as the calls below show.
  EXPECT_EQ(AnsiToUtf16(reinterpret_cast<const uint8_t*>(ansi.data()), ansi.size(), units, 3), 3u);
  EXPECT_EQ(std::u16string(units, 3), wide.substr(0, 3));
  char back[16];
  EXPECT_EQ(Utf16ToAnsiExact(wide.data(), wide.size(), back, sizeof back), ansi.size());
  EXPECT_EQ(std::string(back, ansi.size()), ansi);
  EXPECT_EQ(Utf16ToAnsiExact(u"ab", 2, back, 1), kNoAnsiForm);  // no room for the form
  EXPECT_EQ(Utf16ToAnsiExact(u"a\u0416", 2, back, sizeof back), kNoAnsiForm);
  // The replacement character must be refused too, not turned into a default character such as
  // '?'.
  EXPECT_EQ(Utf16ToAnsiExact(u"\uFFFD", 1, back, sizeof back), kNoAnsiForm);
  // In Windows-1252 every character is one byte, so no byte leads a pair; 0x82 would be a lead
  // byte in code page 932.
  EXPECT_FALSE(IsAnsiLeadByte(0x82));
}

}  // namespace
