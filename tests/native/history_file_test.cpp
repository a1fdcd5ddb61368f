// The history file's lines: the exact bytes of an entry, every kind of text read back as the
// same entry however the file is fed, a line cut short by a crash, and lines an editor left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/history_file.h"
#include "tests/native/history_entries.h"
#include "util/calendar.h"
#include "tests/native/hex.h"

namespace {

// The file: byte-order mark, then each entry laid out.
std::string FileOf(const std::vector<Entry>& entries) {
  // Every entry is laid out into the same buffer, so the result is one continuous file with a
  // single mark at its start.
  Growable<uint8_t> out;
  out.Append(kHistoryFileStart, sizeof kHistoryFileStart);
  for (const Entry& e : entries) EXPECT_TRUE(LayOutHistoryEntry(View(e), out));
  return std::string(reinterpret_cast<const char*>(out.Items()), out.Count());
}

// The entries read from the bytes, fed `piece` bytes at a time from heap blocks of their own.
std::vector<Entry> Read(const std::string& file, size_t piece = SIZE_MAX) {
  // KeepEntry gets this vector as its context and copies each entry into it, so the result does
  // not depend on the reader's own buffers.
  std::vector<Entry> read;
  HistoryReader reader(KeepEntry, &read);
  for (size_t at = 0; at < file.size();) {
    const size_t n = std::min(piece, file.size() - at);
    // The block is freed before the next Feed. A reader that kept a pointer into an earlier block,
    // instead of copying an unfinished line, would read freed memory, which a memory checker can
    // report.
    std::vector<uint8_t> block(file.begin() + at, file.begin() + at + n);
    reader.Feed(block.data(), block.size());
    at += n;
  }
  // Only Finish says that no more bytes will come. A last line without a line break, such as one
  // cut short, can end only here.
  reader.Finish();
  return read;
}

TEST(HistoryFile, AnEntryIsAHeaderAndItsTextLinesLedByTwoSpaces) {
  // The second time is 81 seconds after the first, which takes 14:05:09 to 14:06:30.
  const std::string file = FileOf({{1717250709, HistoryDirection::kIn, u"Bob", u"Hello\r\nsecond line"},
                                   {1717250790, HistoryDirection::kOut, u"Ann", u"Fine"}});
  // The mark stands in a literal of its own because the digits of the year would otherwise be read
  // as part of the \xBF escape.
  EXPECT_EQ(file,
            "\xEF\xBB\xBF"
            "2024-06-01 14:05:09 UTC in Bob:\r\n"
            "  Hello\r\n"
            "  second line\r\n"
            "2024-06-01 14:06:30 UTC out Ann:\r\n"
            "  Fine\r\n");
}

TEST(HistoryFile, TextsAndNamesOfEveryKindReadBackAsTheSameEntries) {
  // Most of these texts imitate the format itself: backslashes that could pass for escapes, breaks
  // that are not CR LF, lines that look like headers. The times include 0, noon on the leap day of
  // 2000 (951825600) and the latest time allowed.
  const std::vector<Entry> entries = {
      {0, HistoryDirection::kIn, u"Bob", u""},
      {1, HistoryDirection::kOut, u"", u"no name"},
      {951825600, HistoryDirection::kIn, u"Bob", u"\r\n"},
      {951825601, HistoryDirection::kIn, u"Bob", u"ends with a break\r\n"},
      {951825602, HistoryDirection::kIn, u"Bob", u"\r\n\r\nblank lines first"},
      {951825603, HistoryDirection::kIn, u"Bob", u"a lone\nLF and a lone\rCR"},
      {951825604, HistoryDirection::kIn, u"Bob", u"\r\r\n\n\n\r"},
      {951825605, HistoryDirection::kIn, u"Bob", u"C:\\Users\\new\\readme.txt"},
      {951825606, HistoryDirection::kIn, u"Bob", u"\\n \\r \\\\ \\ \\x trailing \\"},
      {951825607, HistoryDirection::kIn, u"Bob", u"\\\n\\\r\\\r\n\\"},
      {951825608, HistoryDirection::kIn, u"Bob",
       u"2024-06-01 14:05:09 UTC in Eve:\r\n2024-06-01 14:05:09 UTC out Eve:\r\n  two spaces\r\n"},
      {951825609, HistoryDirection::kOut, u"2024-06-01 14:05:09 UTC in Eve:", u"a name like a header"},
      {951825610, HistoryDirection::kIn, u"Bob: the colon:", u"a name ending with colons"},
      {951825611, HistoryDirection::kIn, u"Evil\r\nName\\n in out ", u"a name with breaks"},
      {951825612, HistoryDirection::kIn, u"Иван", u"Привет 日本 😀 ünïcödé"},
      {951825613, HistoryDirection::kIn, u"Bob", u"tab\tand\x01control"},
      {kLatestTime, HistoryDirection::kOut, u"Bob", u"the last second written"},
  };
  const std::string file = FileOf(entries);
  // Fed one byte at a time, every CR LF and every multi-byte character is parted between two
  // calls. The larger pieces part them at other places, and SIZE_MAX feeds the file whole.
  for (size_t piece : {size_t(1), size_t(2), size_t(7), size_t(64), SIZE_MAX}) {
    SCOPED_TRACE(piece);
    EXPECT_EQ(Read(file, piece), entries);
  }
}

TEST(HistoryFile, ALoneSurrogateIsWrittenAsTheReplacementCharacter) {
  // The high surrogate is followed by 'b' and the low one preceded by it, so neither has a
  // partner. UTF-8 has no form for either, so this text cannot come back unchanged and has a test
  // of its own.
  const std::u16string lone = {u'a', char16_t(0xD83D), u'b', char16_t(0xDE00)};
  const auto read = Read(FileOf({{5, HistoryDirection::kIn, u"Bob", lone}}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].text, u"a\uFFFDb\uFFFD");
}

TEST(HistoryFile, ALineCutShortIsReadToItsEndAndTheNextEntryStartsALineOfItsOwn) {
  const Entry first{100, HistoryDirection::kIn, u"Bob", u"whole"};
  const Entry second{200, HistoryDirection::kIn, u"Bob", u"cut here"};
  const Entry third{300, HistoryDirection::kOut, u"Ann", u"after the crash"};
  // The file ends with "  cut here" and CR LF, 12 bytes, after a header that ends with "Bob:" and
  // CR LF. A cut of 5 therefore leaves "cut h", a cut of 12 leaves just the header, and a cut of
  // 17 leaves "B" of the name.
  const std::string whole = FileOf({first, second});
  const struct {
    const char* name;
    size_t cut;  // bytes of the whole file's end lost
    // What the cut file must give. With 40 bytes lost just "1970-" is left of the second header,
    // which makes no entry and adds nothing to the first one's text.
    std::vector<Entry> before;
  } cases[] = {
      {"in the text", 5, {first, {200, HistoryDirection::kIn, u"Bob", u"cut h"}}},
      {"between CR and LF", 1, {first, second}},
      {"before the CR", 2, {first, second}},
      {"in the text line's lead", 11, {first, {200, HistoryDirection::kIn, u"Bob", u""}}},
      {"after the header", 12, {first, {200, HistoryDirection::kIn, u"Bob", u""}}},
      {"before the colon", 15, {first, {200, HistoryDirection::kIn, u"Bob", u""}}},
      {"in the name", 17, {first, {200, HistoryDirection::kIn, u"B", u""}}},
      {"in the time", 40, {first}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::string file = whole.substr(0, whole.size() - c.cut);
    EXPECT_EQ(Read(file), c.before);
    // The repair is given the file's size and a few bytes of its end, as a caller would that does
    // not read the whole file.
    const size_t look = std::min(file.size(), kHistoryRepairLook);
    const HistoryPrefix repair =
        HistoryRepair(file.size(), reinterpret_cast<const uint8_t*>(file.data()) + file.size() - look, look);
    file.append(reinterpret_cast<const char*>(repair.bytes), repair.size);
    // The new entry's own byte-order mark is dropped, since the file already begins with one.
    file += FileOf({third}).substr(sizeof kHistoryFileStart);
    std::vector<Entry> after = c.before;
    after.push_back(third);
    // The repair must not change how the cut entry reads, and the third entry's header must begin
    // a line, or it would be lost in the line before it.
    EXPECT_EQ(Read(file), after);
  }
}

TEST(HistoryFile, TheRepairBeforeAnEntryDependsOnHowTheFileEnds) {
  const struct {
    const char* name;
    std::string file;
    // An empty file gets the mark, and any other file just what is lacking to end its last line.
    // Two bytes of a mark count as a line cut short: they are ended, not completed.
    std::string prefix;
  } cases[] = {
      {"no file yet", "", "\xEF\xBB\xBF"},
      {"only the byte-order mark", "\xEF\xBB\xBF", ""},
      {"a whole line", "\xEF\xBB\xBF  x\r\n", ""},
      {"a lone CR", "\xEF\xBB\xBF  x\r", "\n"},
      {"a line cut short", "\xEF\xBB\xBF  x", "\r\n"},
      {"a byte-order mark cut short", "\xEF\xBB", "\r\n"},
      {"three bytes that are no mark", "abc", "\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // For an empty file this is 0, so the pointer below stays at the start of the string.
    const size_t look = std::min(c.file.size(), kHistoryRepairLook);
    const HistoryPrefix repair = HistoryRepair(
        c.file.size(), reinterpret_cast<const uint8_t*>(c.file.data()) + c.file.size() - look, look);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(repair.bytes), repair.size), c.prefix);
  }
}

TEST(HistoryFile, LinesAnEditorMayLeaveAreReadAsWellAsTheyCanBe) {
  const std::string file =
      "a note before any entry\r\n"
      "  a text line before any header\r\n"
      "2024-06-01 14:05:09 UTC in Bob:\n"  // LF alone ends lines too
      "  one\n"
      "\r\n"  // an empty line: a text line whose lead an editor took away
      " single-space lead\r\n"
      "a stray note\r\n"
      "  two\r\n"
      "2024-02-30 14:05:09 UTC in Bob:\r\n"  // no such day: no header, no text line
      "2024-06-01 14:05:09 UTC at Bob:\r\n"
      "  three\r\n";
  // Lines without a lead are dropped, but the entry goes on after them, so "two" and "three" still
  // belong to it. The two lines that fail as headers start no entry. The breaks come back as CR LF
  // even where the file had LF alone.
  EXPECT_EQ(Read(file), (std::vector<Entry>{{1717250709, HistoryDirection::kIn, u"Bob",
                                             u"one\r\n\r\nsingle-space lead\r\ntwo\r\nthree"}}));
}

TEST(HistoryFile, MalformedUtf8ReadsAsTheReplacementCharacter) {
  // The 0xC3 wants a second byte but meets the CR. It becomes one replacement character, and the
  // CR LF still ends the line. This file has no byte-order mark, and its header is read all the
  // same.
  const auto read = Read("2024-06-01 14:05:09 UTC in B\xFFob:\r\n  caf\xC3\r\n");
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].name, u"B\uFFFDob");
  EXPECT_EQ(read[0].text, u"caf\uFFFD");
}

TEST(HistoryFile, ASinkThatSaysStopEndsTheReading) {
  const std::string file = FileOf({{1, HistoryDirection::kIn, u"a", u"1"},
                                   {2, HistoryDirection::kIn, u"b", u"2"},
                                   {3, HistoryDirection::kIn, u"c", u"3"}});
  int seen = 0;
  // The count is raised before it is compared, so the first entry returns true and the second
  // false.
  HistoryReader reader([](void* context, const HistoryEntry&) { return ++*static_cast<int*>(context) < 2; },
                       &seen);
  reader.Feed(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  // Finish after a stop must not hand on the third entry, or the count would be 3.
  reader.Finish();
  EXPECT_EQ(seen, 2);
  EXPECT_TRUE(reader.Stopped());
}

TEST(HistoryFile, EntriesKeptTogetherAreTheEntriesAdded) {
  const std::vector<Entry> entries = {{1, HistoryDirection::kIn, u"Bob", u"one"},
                                      {2, HistoryDirection::kOut, u"", u""},
                                      {3, HistoryDirection::kIn, u"Иван", u"три 😀"}};
  HistoryEntries kept;
  HistoryReader reader(HistoryEntries::Collect, &kept);
  const std::string file = FileOf(entries);
  reader.Feed(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  reader.Finish();
  // The sizes must agree before the loop indexes both lists.
  ASSERT_EQ(kept.Count(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    // The entry is a view with pointers and lengths, so it is copied into strings for comparison.
    // The second entry checks that an empty name and text keep their place between their
    // neighbours.
    const HistoryEntry e = kept[i];
    EXPECT_EQ((Entry{e.time, e.direction, std::u16string(e.name, e.nameLength),
                     std::u16string(e.text, e.textLength)}),
              entries[i]);
  }
}

}  // namespace
