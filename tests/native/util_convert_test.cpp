// UTF-8 texts from the server to the ANSI code page (Windows-1252 here), in place. The same
// cases run against the host stand-in and, under Wine, against the system conversion.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tests/native/ansi_code_page.h"
#include "util/text.h"

namespace {

std::string Converted(const std::string& utf8) {
  // Storage of exactly the UTF-8 size, then guard bytes that must stay as they are.
  std::string storage = utf8 + std::string(1, '\0') + "GUARD";
  ConvertUtf8ToAnsi(storage.data());
  if (storage.substr(utf8.size() + 1) != "GUARD") return "wrote past the text's storage";
  return std::string(storage.c_str());
}

TEST(ConvertUtf8ToAnsi, MapsToWindows1252) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"plain", "plain"},
      {"", ""},
      {"caf\xC3\xA9", "caf\xE9"},                    // é
      {"\xC3\x80\xC3\xBF", "\xC0\xFF"},              // À ÿ: Latin-1 range
      {"\xC2\xA0\xC2\xBF", "\xA0\xBF"},              // no-break space, ¿
      {"\xE2\x82\xAC 5", "\x80 5"},                  // euro sign
      {"\xE2\x80\x9Cq\xE2\x80\x9D", "\x93q\x94"},    // curly quotes
      {"\xC5\x92\xC5\xA1\xC5\xB8", "\x8C\x9A\x9F"},  // Œ š Ÿ
      {"\xE2\x84\xA2", "\x99"},                      // trade mark sign
      {"\xC2\x81\xC2\x80", "\x81?"},                 // C1 controls: only the unassigned bytes
      {"a\xD0\x96z", "a?z"},                         // Cyrillic: no Windows-1252 form
      {"\xE4\xB8\xAD", "?"},                         // CJK
      {"a\xF0\x9F\x98\x80z", "a??z"},                // beyond U+FFFF: two UTF-16 units
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.utf8), c.ansi) << c.utf8;
}

TEST(ConvertUtf8ToAnsi, MalformedInputStaysInsideTheText) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"ab\xC3", "ab?"},  // cut short by the terminator
      {"ab\xF0\x9F\x98", "ab?"},
      {"\xC3(", "?("},      // lead byte without its continuation
      {"\xE2\x82(", "?("},  // a cut sequence is one default character
      {"\xFF", "?"},
      {"x\x80y", "x?y"},  // a lone continuation byte
      {"\xC3\xA9\x80\x80", "\xE9??"},
      {"\xC0\xAF", "??"},                 // overlong form of '/'
      {"\xF8\x88\x80\x80\x80", "?????"},  // no such lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(Converted(c.utf8), c.ansi) << c.utf8;
}

TEST(ConvertUtf8ToAnsi, ConvertsALongTextWhole) {
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  // 700 characters: far more than 512 bytes in both forms.
  std::string utf8, ansi;
  for (unsigned i = 0; i < 700; ++i) {
    utf8 += (i % 2) ? "\xC3\xA9" : "x";
    ansi += (i % 2) ? "\xE9" : "x";
  }
  utf8 += "\xE2\x82\xAC";
  ansi += "\x80";
  EXPECT_EQ(Converted(utf8), ansi);
}

}  // namespace
