// How a text is broken into history paragraphs: nothing lost, nothing reordered, no paragraph
// too long, no surrogate pair parted.
#include "protocol/history_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "util/unicode.h"

namespace {

using Text = std::u16string;

// The sink checks the length of every piece it is handed, so each test that goes through Laid also
// checks that limit.
void Append(void* out, const char16_t* piece, size_t length) {
  EXPECT_LE(length, kHistoryPieceMax);
  static_cast<Text*>(out)->append(piece, length);
}

// The pieces are joined again, so the expected texts do not depend on where one piece ends and the
// next begins.
Text Laid(const Text& text) {
  Text out;
  LayHistoryText(text.data(), text.size(), Append, &out);
  return out;
}

// Every tenth unit is a space, so the spaces stand at indexes 9, 19 and so on, and a test can tell
// beforehand where a break must fall.
Text Words(size_t size) {
  Text text;
  for (size_t i = 0; i < size; ++i) text += i % 10 == 9 ? u' ' : char16_t(u'a' + i % 26);
  return text;
}

// The alphabet repeats every 26 units, so a lost or doubled unit shifts the rest and shows.
// Expected parts are cut from one long string for the same reason: the unit at 2000 is 'y', not
// 'a'.
Text Letters(size_t size, char16_t from = u'a') {
  Text text;
  for (size_t i = 0; i < size; ++i) text += char16_t(from + i % 26);
  return text;
}

// The paragraphs of a laid text, each without its line break.
std::vector<Text> Paragraphs(const Text& laid) {
  std::vector<Text> lines;
  size_t start = 0;
  for (size_t i = 0; i < laid.size(); ++i) {
    if (laid[i] != u'\r' && laid[i] != u'\n') continue;
    lines.push_back(laid.substr(start, i - start));
    // CR LF is one break, while a CR or an LF alone is a break too. Without the extra step each
    // pair would give an empty paragraph.
    if (laid[i] == u'\r' && i + 1 < laid.size() && laid[i + 1] == u'\n') ++i;
    start = i + 1;
  }
  // What follows the last break is a paragraph even when empty, so a text with n breaks gives n +
  // 1.
  lines.push_back(laid.substr(start));
  return lines;
}

TEST(HistoryLinesTest, TextsBreakOnlyWhereAParagraphIsTooLong) {
  const Text emoji = u"\U0001F600";  // one character, two units
  struct Case {
    const char* name;
    Text text, laid;
  };
  // The space at 999 is the last within reach. It gives way to the break, so the first paragraph
  // has 999 units and the next begins at 1000.
  const Text w1500 = Words(1500);  // spaces at 9, 19, ..., 999, 1009, ...
  // A space used for a break is replaced, while a break inside a word adds CR LF and loses
  // nothing. The space at index 1000, just after a full paragraph, still counts. A leading space
  // does not, since breaking there would leave an empty paragraph.
  const Case cases[] = {
      {"empty", u"", u""},
      {"short", u"hello world", u"hello world"},
      {"one word at the limit", Letters(1000), Letters(1000)},
      {"own line breaks kept as they are",
       Letters(900) + u"\r\n" + Letters(900) + u"\n" + Letters(900) + u"\r",
       Letters(900) + u"\r\n" + Letters(900) + u"\n" + Letters(900) + u"\r"},
      {"a long paragraph at its last space within reach", w1500,
       w1500.substr(0, 999) + u"\r\n" + w1500.substr(1000)},
      {"a space just past the limit", Letters(1000) + u" " + Letters(10),
       Letters(1000) + u"\r\n" + Letters(10)},
      {"a trailing space past the limit", Letters(1000) + u" ", Letters(1000) + u"\r\n"},
      {"a leading space is no place to break", u" " + Letters(1500),
       u" " + Letters(1500).substr(0, 999) + u"\r\n" + Letters(1500).substr(999)},
      {"one long word", Letters(2500),
       Letters(2500).substr(0, 1000) + u"\r\n" + Letters(2500).substr(1000, 1000) + u"\r\n" +
           Letters(2500).substr(2000)},
      {"a surrogate pair across the limit stays whole", Letters(999) + emoji + Letters(100),
       Letters(999) + u"\r\n" + emoji + Letters(100)},
      {"surrogate pairs up to the limit",
       [&] {
         Text t;
         for (int i = 0; i < 500; ++i) t += emoji;  // 1000 units: no break needed
         return t;
       }(),
       [&] {
         Text t;
         for (int i = 0; i < 500; ++i) t += emoji;
         return t;
       }()},
      {"a surrogate pair just within the limit", Letters(998) + emoji + Letters(10),
       Letters(998) + emoji + u"\r\n" + Letters(10)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Laid(c.text), c.laid);
  }
}

TEST(HistoryLinesTest, EveryUnitOfAFrameLongTextStaysInOrderInShortParagraphs) {
  // Each single letter turns the position from even to odd or back, so pairs come to lie across
  // the limit in some paragraphs and not in others.
  Text pairs;
  while (pairs.size() < 65000) pairs += (pairs.size() % 7 == 3) ? Text(u"\u0416") : Text(u"\U0001F600");
  Text mixed;
  // Every fifth round adds a word of at least 1700 units, too long for one paragraph. The others
  // add words of 40 to 1939 units that end in a line break.
  for (int i = 0; mixed.size() < 65000; ++i)
    mixed += i % 5 == 0 ? Letters(size_t(1700 + i % 300), u'A') + u" "
                        : Words(size_t(40 + i * 37 % 1900)) + u"\r\n";
  struct Case {
    const char* name;
    Text text;
  };
  const Case cases[] = {{"words", Words(65000)},
                        {"one word", Letters(65000)},
                        {"Cyrillic letters and surrogate pairs", pairs},
                        {"words, long words and line breaks", mixed}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Text laid = Laid(c.text);
    // Taking out what was put in gives the text back: a line break that replaced a space
    // becomes the space again, one put inside a word goes.
    Text back;
    // The place in the original text, which falls behind i by each break that was put in.
    size_t from = 0;
    for (size_t i = 0; i < laid.size(); ++i) {
      // A break counts as put in only if the original has no CR or LF at this place. Any other
      // unit is copied and moves both places on.
      if (laid.compare(i, 2, u"\r\n") != 0 || c.text.compare(from, 2, u"\r\n") == 0 ||
          (c.text[from] == u'\r' || c.text[from] == u'\n')) {
        back += laid[i];
        ++from;
        continue;
      }
      // With "a b" laid as "a", CR LF, "b", the space is restored here. Inside a word the original
      // has a letter at this place, and nothing is added.
      if (c.text[from] == u' ') {
        back += u' ';
        ++from;
      }
      // Steps over the CR, and the loop's own step takes the LF.
      ++i;
    }
    EXPECT_EQ(back, c.text);
    for (const Text& line : Paragraphs(laid)) {
      ASSERT_LE(line.size(), kHistoryLineMax);
      // No line starts or ends inside a surrogate pair.
      if (line.empty()) continue;
      ASSERT_FALSE(IsLowSurrogate(line.front()));
      ASSERT_FALSE(IsHighSurrogate(line.back()));
    }
  }
}

// An entry as the windows show it: the header with the name and the time, then the text in
// short paragraphs.
TEST(ShownEntryTest, HeaderNamesTheSenderAndTheTimeThenTheText) {
  struct Case {
    const char* what;
    Text name, time, text, shown;
  };
  const Text w1500 = Words(1500);
  // An empty time takes its parentheses with it, and an empty name the space before them. The text
  // always ends with a CR LF of its own, and long paragraphs are broken as in the tests above.
  const Case cases[] = {
      {"name and time", u"Bob", u"2:05 PM", u"hi", u"Bob (2:05 PM):\r\nhi\r\n"},
      {"a date too", u"Bob", u"6/1/2024 9:30 AM", u"left for you",
       u"Bob (6/1/2024 9:30 AM):\r\nleft for you\r\n"},
      {"no time", u"Bob", u"", u"hi", u"Bob:\r\nhi\r\n"},
      {"no name", u"", u"2:05 PM", u"hi", u"(2:05 PM):\r\nhi\r\n"},
      {"lines of its own", u"Ann", u"1:00 AM", u"one\r\ntwo\nthree",
       u"Ann (1:00 AM):\r\none\r\ntwo\nthree\r\n"},
      {"a long paragraph", u"Ann", u"1:00 AM", w1500,
       u"Ann (1:00 AM):\r\n" + w1500.substr(0, 999) + u"\r\n" + w1500.substr(1000) + u"\r\n"},
  };
  for (const Case& c : cases) {
    Growable<char16_t> out;
    // Text already in the buffer must stay, with the entry added after it.
    out.Append(u"before", 6);
    ASSERT_TRUE(AppendShownEntry(
        {c.name.data(), c.name.size(), c.time.data(), c.time.size(), c.text.data(), c.text.size()}, out))
        << c.what;
    EXPECT_EQ(Text(out.Items(), out.Count()), u"before" + c.shown) << c.what;
  }
}

TEST(ShownEntryTest, ARichEditHoldsEveryLineBreakPairAsOneCharacter) {
  // Only a CR directly followed by an LF counts as one. In CR, CR, LF, LF the middle two form the
  // pair, which gives 3. A surrogate pair still counts as 2.
  const struct {
    Text text;
    size_t length;
  } cases[] = {{u"", 0}, {u"abc", 3}, {u"a\r\nb", 3}, {u"a\rb\nc", 5}, {u"\r\r\n\n", 3}, {u"\U0001F600", 2}};
  for (const auto& c : cases) EXPECT_EQ(RichEditLength(c.text.data(), c.text.size()), c.length);
}

}  // namespace
