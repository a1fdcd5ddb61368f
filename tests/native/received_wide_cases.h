// The texts every path that shows a received text is tried with, and what the user must see
// of each as UTF-16: how they come over the network (bytes and character-set word). ANSI
// bytes are read as Windows-1252, the ANSI code page here and under Wine.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ReceivedWideCase {
  const char* name;
  uint16_t charset;  // 0 also for the paths whose texts carry no character-set word
  std::string bytes;
  std::u16string shown;
};

// UTF-16 big-endian bytes of a text, as a UCS-2 peer sends it.
inline std::string Utf16Be(const std::u16string& text) {
  std::string bytes;
  for (char16_t unit : text) bytes += {char(unit >> 8), char(unit & 0xFF)};
  return bytes;
}

inline const std::vector<ReceivedWideCase>& ReceivedWideCases() {
  static const std::vector<ReceivedWideCase> cases = {
      {"ASCII", 0, "Hello, Tess!", u"Hello, Tess!"},
      {"UTF-8 Latin letters", 0, "caf\xC3\xA9 na\xC3\xAFve", u"caf\u00E9 na\u00EFve"},
      {"UTF-8 Cyrillic", 0, "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82",
       u"\u041F\u0440\u0438\u0432\u0435\u0442"},
      {"UTF-8 Greek", 0, "\xCE\xB3\xCE\xB5\xCE\xB9\xCE\xB1", u"\u03B3\u03B5\u03B9\u03B1"},
      {"UTF-8 Arabic", 0, "\xD9\x85\xD8\xB1\xD8\xAD\xD8\xA8\xD8\xA7", u"\u0645\u0631\u062D\u0628\u0627"},
      {"UTF-8 CJK", 0, "\xE6\x97\xA5\xE6\x9C\xAC", u"\u65E5\u672C"},
      {"UTF-8 beyond U+FFFF", 0, "a\xF0\x9F\x98\x80z", u"a\U0001F600z"},
      {"ANSI", 0, "caf\xE9 \x80 \x93ok\x94", u"caf\u00E9 \u20AC \u201Cok\u201D"},
      {"ANSI at the very end", 0, "Ol\xE9", u"Ol\u00E9"},
      {"ANSI byte the code page leaves unassigned", 0, "a\x81z", u"a\u0081z"},
      {"a UTF-8 lead byte cut by the end", 0, "caf\xC3", u"caf\u00C3"},
      {"overlong UTF-8", 0, "\xC0\xAF", u"\u00C0\u00AF"},
      {"a UTF-8 surrogate", 0, "\xED\xA0\x80!", u"\u00ED\u00A0\u20AC!"},
      {"UCS-2 ASCII", 2, Utf16Be(u"Hi there"), u"Hi there"},
      {"UCS-2 Cyrillic and CJK", 2, Utf16Be(u"\u041F\u0440\u0438 \u65E5\u672C"),
       u"\u041F\u0440\u0438 \u65E5\u672C"},
      {"UCS-2 surrogate pair", 2, Utf16Be(u"x\U0001F600y"), u"x\U0001F600y"},
      {"UCS-2 high surrogate alone", 2, Utf16Be(u"a") + "\xD8\x3D" + Utf16Be(u"b"), u"a\uFFFDb"},
      {"UCS-2 low surrogate alone", 2, Utf16Be(u"a") + std::string("\xDE\x00", 2), u"a\uFFFD"},
      {"UCS-2 odd length", 2, Utf16Be(u"OK") + "\xE9", u"OK"},
      {"8-bit", 3, "\xE9x", u"\u00E9x"},
      {"8-bit that looks like UTF-8", 3, "caf\xC3\xA9", u"caf\u00C3\u00A9"},
  };
  return cases;
}
