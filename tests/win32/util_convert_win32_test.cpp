// The system conversion from UTF-8 to the ANSI code page: what only the platform does.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "util/text.h"

namespace {

TEST(SystemConversion, AnsiCodePageIsWindows1252) {
  // The shared conversion cases assume it; Wine's default is 1252.
  EXPECT_EQ(GetACP(), 1252u);
}

TEST(SystemConversion, ComposesCombiningSequences) {
  const struct {
    const char* utf8;
    const char* ansi;
  } cases[] = {
      {"e\xCC\x81", "\xE9"},    // e + combining acute
      {"A\xCC\x88x", "\xC4x"},  // A + combining diaeresis
      {"n\xCC\x83", "\xF1"},    // n + combining tilde
  };
  for (const auto& c : cases) {
    std::string text = c.utf8;
    ConvertUtf8ToAnsi(text.data());
    EXPECT_STREQ(text.c_str(), c.ansi) << c.utf8;
  }
}

}  // namespace
