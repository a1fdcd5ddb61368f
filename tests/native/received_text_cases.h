// The texts every path that shows a received text is tried with: how they come over the
// network (bytes and character-set word) and what the user must see (Windows-1252, the ANSI
// code page here and under Wine).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/native/received_wide_cases.h"

struct ReceivedTextCase {
  const char* name;
  uint16_t charset;  // 0 also for the paths whose texts carry no character-set word
  std::string bytes;
  std::string shown;
};

// UCS-2 big-endian bytes of a text.
inline std::string Ucs2(const std::u16string& text) { return Utf16Be(text); }

inline const std::vector<ReceivedTextCase>& ReceivedTextCases() {
  static const std::vector<ReceivedTextCase> cases = {
      {"ASCII", 0, "Hello, Tess!", "Hello, Tess!"},
      {"UTF-8 two-byte letters", 0, "caf\xC3\xA9 na\xC3\xAFve \xC3\x84rger", "caf\xE9 na\xEFve \xC4rger"},
      {"UTF-8 three-byte letters of the code page", 0,
       "\xE2\x82\xAC 5 \xE2\x80\x93 \xE2\x80\x9Cok\xE2\x80\x9D", "\x80 5 \x96 \x93ok\x94"},
      {"UTF-8 letter outside the code page", 0, "\xD0\x96uk", "?uk"},
      {"UTF-8 beyond U+FFFF", 0, "a\xF0\x9F\x98\x80z", "a??z"},
      {"ANSI", 0, "caf\xE9 na\xEFve \xC4rger", "caf\xE9 na\xEFve \xC4rger"},
      {"ANSI at the very end", 0, "Ol\xE9", "Ol\xE9"},
      {"a UTF-8 lead byte cut by the end", 0, "caf\xC3", "caf\xC3"},
      {"invalid UTF-8", 0, "x\x80y \xC3(", "x\x80y \xC3("},
      {"overlong UTF-8", 0, "\xC0\xAF and \xE0\x80\xAF", "\xC0\xAF and \xE0\x80\xAF"},
      {"a UTF-8 surrogate", 0, "\xED\xA0\x80!", "\xED\xA0\x80!"},
      {"UCS-2 ASCII", 2, Ucs2(u"Hi there"), "Hi there"},
      {"UCS-2 accented", 2, Ucs2(u"Gr\u00FC\u00DFe \u20AC \u00C4"),
       "Gr\xFC\xDF"
       "e \x80 \xC4"},
      {"UCS-2 odd length", 2, Ucs2(u"OK") + "\xE9", "OK"},
      {"8-bit", 3, "\xE9x", "\xE9x"},
      {"8-bit that looks like UTF-8", 3, "caf\xC3\xA9", "caf\xC3\xA9"},
  };
  return cases;
}
