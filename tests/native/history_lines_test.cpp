// How a text is broken into history paragraphs: nothing lost, nothing reordered, no paragraph
// too long, no two-byte character parted.
#include "protocol/history_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shift-JIS lead bytes.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

void Append(void* out, const char* piece, size_t length) {
  EXPECT_LE(length, kHistoryPieceMax);
  static_cast<std::string*>(out)->append(piece, length);
}

std::string Laid(const std::string& text, LeadBytePredicate lead) {
  std::string out;
  LayHistoryText(text.data(), text.size(), lead, Append, &out);
  return out;
}

std::string Words(size_t size) {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += i % 10 == 9 ? ' ' : char('a' + i % 26);
  return text;
}

std::string Letters(size_t size, char from = 'a') {
  std::string text;
  for (size_t i = 0; i < size; ++i) text += char(from + i % 26);
  return text;
}

// The paragraphs of a laid text, each without its line break.
std::vector<std::string> Paragraphs(const std::string& laid) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t i = 0; i < laid.size(); ++i) {
    if (laid[i] != '\r' && laid[i] != '\n') continue;
    lines.push_back(laid.substr(start, i - start));
    if (laid[i] == '\r' && i + 1 < laid.size() && laid[i + 1] == '\n') ++i;
    start = i + 1;
  }
  lines.push_back(laid.substr(start));
  return lines;
}

TEST(HistoryLinesTest, TextsBreakOnlyWhereAParagraphIsTooLong) {
  const std::string dbcsPair = "\x82\xA0";  // one Shift-JIS letter
  struct Case {
    const char* name;
    std::string text, laid;
    LeadBytePredicate lead;
  };
  const std::string w1500 = Words(1500);  // spaces at 9, 19, ..., 999, 1009, ...
  const Case cases[] = {
      {"empty", "", "", nullptr},
      {"short", "hello world", "hello world", nullptr},
      {"one word at the limit", Letters(1000), Letters(1000), nullptr},
      {"own line breaks kept as they are", Letters(900) + "\r\n" + Letters(900) + "\n" + Letters(900) + "\r",
       Letters(900) + "\r\n" + Letters(900) + "\n" + Letters(900) + "\r", nullptr},
      {"a long paragraph at its last space within reach", w1500,
       w1500.substr(0, 999) + "\r\n" + w1500.substr(1000), nullptr},
      {"a space just past the limit", Letters(1000) + " " + Letters(10), Letters(1000) + "\r\n" + Letters(10),
       nullptr},
      {"a trailing space past the limit", Letters(1000) + " ", Letters(1000) + "\r\n", nullptr},
      {"a leading space is no place to break", " " + Letters(1500),
       " " + Letters(1500).substr(0, 999) + "\r\n" + Letters(1500).substr(999), nullptr},
      {"one long word", Letters(2500),
       Letters(2500).substr(0, 1000) + "\r\n" + Letters(2500).substr(1000, 1000) + "\r\n" +
           Letters(2500).substr(2000),
       nullptr},
      {"a two-byte letter across the limit stays whole", Letters(999) + dbcsPair + Letters(100),
       Letters(999) + "\r\n" + dbcsPair + Letters(100), ShiftJisLead},
      {"two-byte letters up to the limit", std::string(600, '\x82') + Letters(10),
       // 300 letters of \x82\x82: 600 bytes, no break needed.
       std::string(600, '\x82') + Letters(10), ShiftJisLead},
      {"the same bytes in a single-byte code page", Letters(999) + dbcsPair + Letters(100),
       Letters(999) + dbcsPair.substr(0, 1) + "\r\n" + dbcsPair.substr(1) + Letters(100), nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Laid(c.text, c.lead), c.laid);
  }
}

TEST(HistoryLinesTest, EveryByteOfAFrameLongTextStaysInOrderInShortParagraphs) {
  std::string dbcs;
  while (dbcs.size() < 65000) dbcs += (dbcs.size() % 7 == 3) ? std::string("a") : std::string("\x88\x9F");
  std::string mixed;
  for (int i = 0; mixed.size() < 65000; ++i)
    mixed +=
        i % 5 == 0 ? Letters(size_t(1700 + i % 300), 'A') + " " : Words(size_t(40 + i * 37 % 1900)) + "\r\n";
  struct Case {
    const char* name;
    std::string text;
    LeadBytePredicate lead;
  };
  const Case cases[] = {{"words", Words(65000), nullptr},
                        {"one word", Letters(65000), nullptr},
                        {"two-byte letters", dbcs, ShiftJisLead},
                        {"words, long words and line breaks", mixed, nullptr}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string laid = Laid(c.text, c.lead);
    // Taking out what was put in gives the text back: a line break that replaced a space
    // becomes the space again, one put inside a word goes.
    std::string back;
    size_t from = 0;
    for (size_t i = 0; i < laid.size(); ++i) {
      if (laid.compare(i, 2, "\r\n") != 0 || c.text.compare(from, 2, "\r\n") == 0 ||
          (c.text[from] == '\r' || c.text[from] == '\n')) {
        back += laid[i];
        ++from;
        continue;
      }
      if (c.text[from] == ' ') {
        back += ' ';
        ++from;
      }
      ++i;
    }
    EXPECT_EQ(back, c.text);
    for (const std::string& line : Paragraphs(laid)) {
      ASSERT_LE(line.size(), kHistoryLineMax);
      if (!c.lead) continue;
      // The line starts on a character: walking it by characters ends exactly at its end.
      size_t at = 0;
      while (at < line.size()) at += c.lead(static_cast<unsigned char>(line[at])) ? 2 : 1;
      ASSERT_EQ(at, line.size());
    }
  }
}

}  // namespace
