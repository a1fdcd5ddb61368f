// Text and number helpers: the rules callers rely on, and that nothing is read or written
// outside the storage of a text.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "util/text.h"

namespace {

// A text in a heap block of exactly its size, so the sanitizer sees any read past its end.
std::unique_ptr<char[]> ExactText(const std::string& s) {
  auto block = std::make_unique<char[]>(s.size() + 1);
  std::memcpy(block.get(), s.c_str(), s.size() + 1);
  return block;
}

TEST(TextLength, CountsBytesBeforeTheTerminator) {
  const struct {
    std::string text;
    unsigned length;
  } cases[] = {
      {"", 0},
      {"123456789012345", 15},
      {"\x80\xC3\xA9\xFF", 4},
      {std::string(1000, 'x'), 1000},
  };
  for (const auto& c : cases) {
    // Every alignment of the start, so a word-at-a-time scan cannot hide an overread.
    for (unsigned shift = 0; shift < 8; ++shift) {
      const std::string padded = std::string(shift, '.') + c.text;
      auto block = ExactText(padded);
      EXPECT_EQ(TextLength(block.get() + shift), c.length) << c.text << " shift " << shift;
    }
  }
}

// A text without its terminator is counted up to the bound, never read past it.
TEST(TextLengthWithin, StopsAtTheTerminatorOrTheBound) {
  const struct {
    std::string bytes;
    unsigned most, length;
  } cases[] = {{"", 0, 0},
               {std::string("abc\0", 4), 5, 3},
               {"abcdef", 4, 4},
               {std::string("ab\0cd", 5), 5, 2},
               {"abcd", 4, 4}};
  for (const auto& c : cases) {
    std::unique_ptr<char[]> block(new char[c.bytes.size() ? c.bytes.size() : 1]);
    std::memcpy(block.get(), c.bytes.data(), c.bytes.size());
    EXPECT_EQ(TextLengthWithin(block.get(), c.most), c.length) << c.bytes;
  }
}

TEST(ParseDecimal, FollowsTheDigitAndSignRules) {
  const struct {
    const char* text;
    int32_t value;
  } cases[] = {
      {"", 0},
      {"-", 0},
      {"007", 7},
      {"-5", -5},
      {"5190", 5190},
      {"-42", -42},
      {"77 x", 77},
      {"12.5", 12},
      {"4294967295", -1},
      {"4294967296", 0},  // wraps modulo 2^32
      {"2147483648", INT32_MIN},
      {"-2147483648", INT32_MIN},
      {" 12", -12},  // any byte below '.' in front marks a negative number
      {"+3", -3},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
}

TEST(ParseUin, TakesOneToTenDigitsWithinThirtyTwoBits) {
  const struct {
    const char* text;
    bool isUin;
    uint32_t uin;
  } cases[] = {
      {"10004", true, 10004},       {"0", true, 0},        {"4294967295", true, 4294967295u},
      {"0010004", true, 10004},     {"", false, 0},        {"4294967296", false, 0},
      {"00004294967295", false, 0}, {"10004x", false, 0},  {"x10004", false, 0},
      {"-10004", false, 0},         {"+10004", false, 0},  {"10 004", false, 0},
      {"99999999999", false, 0},    {"bob@aim", false, 0},
  };
  for (const auto& c : cases) {
    uint32_t uin = 12345;
    EXPECT_EQ(ParseUin(c.text, std::strlen(c.text), &uin), c.isUin) << c.text;
    if (c.isUin) {
      EXPECT_EQ(uin, c.uin) << c.text;
    }
  }
}

TEST(CopyCountedText, CopiesTheCountedBytesAndTerminates) {
  char destination[8];
  std::memcpy(destination, "old\0zzzz", 8);
  const uint8_t empty[] = {0x00, 0x00, 'q'};
  CopyCountedText(destination, empty);
  EXPECT_EQ(0, std::memcmp(destination, "old\0zzzz", 8)) << "count 0 writes nothing";

  const uint8_t abc[] = {0x00, 0x03, 'a', 'b', 'c', 'd'};
  CopyCountedText(destination, abc);
  EXPECT_EQ(0, std::memcmp(destination, "abc\0zzzz", 8));

  // The count is big-endian: 0x0102 bytes.
  std::string big(0x102, 'k');
  std::string counted = std::string("\x01\x02", 2) + big + "tail";
  std::string out(0x110, '#');
  CopyCountedText(out.data(), reinterpret_cast<const uint8_t*>(counted.data()));
  EXPECT_EQ(out.substr(0, 0x103), big + std::string(1, '\0'));
  EXPECT_EQ(out[0x103], '#');
}

TEST(CopyTextAndBytes, WriteExactlyTheTextAndItsTerminator) {
  char destination[8];
  std::memset(destination, '#', sizeof destination);
  CopyText(destination, "abc");
  EXPECT_EQ(0, std::memcmp(destination, "abc\0####", 8));

  std::memset(destination, '#', sizeof destination);
  CopyBytes(destination, "xyz", 0);
  EXPECT_EQ(0, std::memcmp(destination, "\0#######", 8)) << "n = 0 writes only the terminator";

  std::memset(destination, '#', sizeof destination);
  CopyBytes(destination, "a\0bc", 4);  // zero bytes inside are copied like any other
  EXPECT_EQ(0, std::memcmp(destination, "a\0bc\0###", 8));
}

TEST(TextsDiffer, IsCaseSensitiveAndSeesLength) {
  const struct {
    const char* a;
    const char* b;
    bool differ;
  } cases[] = {
      {"abc", "abc", false}, {"", "", false},      {"abc", "abcd", true},
      {"abcd", "abc", true}, {"abc", "Abc", true}, {"", "a", true},
  };
  for (const auto& c : cases) EXPECT_EQ(TextsDiffer(c.a, c.b), c.differ) << c.a << " / " << c.b;
}

// FormatDecimal into a guarded buffer: the digits, the terminator, and nothing else touched.
std::string Formatted(uint32_t value) {
  char buffer[16];
  std::memset(buffer, '#', sizeof buffer);
  FormatDecimal(value, buffer);
  const size_t length = std::strlen(buffer);
  for (size_t i = length + 1; i < sizeof buffer; ++i)
    if (buffer[i] != '#') return "wrote past the terminator";
  return buffer;
}

TEST(FormatDecimal, GivesTheExactDigitsWithoutLeadingZeros) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {1, "1"},
      {9, "9"},
      {10, "10"},
      {99999, "99999"},
      {100000, "100000"},
      {100005, "100005"},
      {999999999, "999999999"},
      {1000000000, "1000000000"},
      {4294967295u, "4294967295"},
  };
  for (const auto& c : cases) EXPECT_EQ(Formatted(c.value), c.text);
}

TEST(FormatDecimal, MatchesTheLibraryOnBoundariesAndASample) {
  auto check = [](uint32_t v) {
    char expected[16];
    std::snprintf(expected, sizeof expected, "%u", unsigned(v));
    return Formatted(v) == expected;
  };
  unsigned failures = 0;
  // Each power of ten and its neighbours, and the split point of five digits at every scale.
  for (uint64_t p = 1; p <= 0xFFFFFFFFu; p *= 10)
    for (uint64_t v : {p - 1, p, p + 1, 5 * p - 1, 5 * p})
      if (v <= 0xFFFFFFFFu && !check(uint32_t(v))) ++failures;
  for (uint32_t v = 0xFFFFFFFFu - 1000; v != 0; ++v)
    if (!check(v)) ++failures;
  // A spread over the whole range (a full-period linear congruential walk).
  uint32_t v = 12345;
  for (unsigned i = 0; i < (1u << 20); ++i) {
    v = v * 1664525u + 1013904223u;
    if (!check(v)) ++failures;
  }
  EXPECT_EQ(failures, 0u);
}

TEST(ZeroFill, ClearsOnlyWholeWords) {
  const struct {
    unsigned count;
    unsigned cleared;
  } cases[] = {
      {0, 0}, {3, 0}, {4, 4}, {6, 4}, {24, 24}, {31, 28}, {32, 32},
  };
  for (const auto& c : cases) {
    unsigned char buffer[40];
    std::memset(buffer, 0xAA, sizeof buffer);
    ZeroFill(buffer, c.count);
    for (unsigned i = 0; i < sizeof buffer; ++i)
      EXPECT_EQ(buffer[i], i < c.cleared ? 0 : 0xAA) << "count " << c.count << " byte " << i;
  }
}

}  // namespace
