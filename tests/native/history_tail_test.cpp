// The recent past: the last entries of a history file, read from its end only, however long the
// file, however long its entries, whatever their texts look like.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/history_tail.h"

namespace {

// A file in memory that counts what is read of it.
class MemoryFile : public HistorySource {
 public:
  explicit MemoryFile(std::string bytes) : bytes_(std::move(bytes)) {}
  uint64_t Size() override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    if (fail || offset > bytes_.size() || size > bytes_.size() - offset) return false;
    std::memcpy(buffer, bytes_.data() + offset, size);
    read += size;
    if (offset < lowest) lowest = offset;
    return true;
  }
  std::string bytes_;
  uint64_t read = 0;
  uint64_t lowest = UINT64_MAX;
  bool fail = false;
};

struct Builder {
  Builder() { out.Append(kHistoryFileStart, sizeof kHistoryFileStart); }
  Builder& Add(int64_t time, const std::u16string& text, const std::u16string& name = u"Bob") {
    EXPECT_TRUE(LayOutHistoryEntry(
        {time, HistoryDirection::kIn, name.data(), name.size(), text.data(), text.size()}, out));
    return *this;
  }
  std::string Bytes() const { return std::string(reinterpret_cast<const char*>(out.Items()), out.Count()); }
  Growable<uint8_t> out;
};

struct Tail {
  bool ok;
  std::vector<int64_t> times;
  std::vector<std::u16string> texts;
};

Tail ReadTail(MemoryFile& file, size_t count) {
  Tail tail;
  HistoryEntries kept;
  HistoryReader reader(HistoryEntries::Collect, &kept);
  tail.ok = ReadHistoryTail(file, count, reader);
  for (size_t i = 0; i < kept.Count(); ++i) {
    tail.times.push_back(kept[i].time);
    tail.texts.emplace_back(kept[i].text, kept[i].textLength);
  }
  return tail;
}

std::vector<int64_t> Range(int64_t from, int64_t to) {
  std::vector<int64_t> times;
  for (int64_t t = from; t <= to; ++t) times.push_back(t);
  return times;
}

TEST(HistoryTail, ALongHistoryIsReadOnlyAtItsEnd) {
  Builder b;
  for (int64_t t = 1; t <= 100000; ++t) b.Add(t, u"a text of a usual length, some forty letters");
  MemoryFile file(b.Bytes());
  ASSERT_GT(file.Size(), 50u * kTailFirst);
  const Tail tail = ReadTail(file, kRecentPastEntries);
  ASSERT_TRUE(tail.ok);
  EXPECT_EQ(tail.times, Range(100000 - 29, 100000));
  EXPECT_EQ(file.read, kTailFirst);
}

TEST(HistoryTail, AShortHistoryGivesAllItHas) {
  const struct {
    const char* name;
    std::string bytes;
    std::vector<int64_t> times;
  } cases[] = {
      {"no file", "", {}},
      {"only the byte-order mark", "\xEF\xBB\xBF", {}},
      {"one entry", Builder().Add(7, u"x").Bytes(), {7}},
      {"three entries", Builder().Add(1, u"x").Add(2, u"y").Add(3, u"z").Bytes(), {1, 2, 3}},
      {"no byte-order mark", Builder().Add(1, u"x").Add(2, u"y").Bytes().substr(3), {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFile file(c.bytes);
    const Tail tail = ReadTail(file, kRecentPastEntries);
    EXPECT_TRUE(tail.ok);
    EXPECT_EQ(tail.times, c.times);
  }
}

TEST(HistoryTail, EntriesLongerThanTheFirstReadAreFoundByReadingFurtherBack) {
  const std::u16string big(3 * kTailFirst, u'w');
  MemoryFile file(Builder().Add(1, u"old").Add(2, big).Add(3, u"short").Add(4, big).Bytes());
  const Tail tail = ReadTail(file, 3);
  ASSERT_TRUE(tail.ok);
  EXPECT_EQ(tail.times, (std::vector<int64_t>{2, 3, 4}));
  EXPECT_EQ(tail.texts[0], big);
  EXPECT_EQ(tail.texts[2], big);
}

TEST(HistoryTail, NoMoreThanTheMostIsReadWhateverTheEntriesHold) {
  // One entry far longer than the most the tail reader takes: no entry begins within its
  // reach, so the recent past is empty rather than the whole file read.
  const std::u16string huge(kTailMost + kTailFirst, u'w');
  MemoryFile file(Builder().Add(1, u"old").Add(2, huge).Bytes());
  const Tail tail = ReadTail(file, 2);
  EXPECT_TRUE(tail.ok);
  EXPECT_TRUE(tail.times.empty());
  EXPECT_GT(file.lowest, 0u);
  EXPECT_LE(file.read, 2 * kTailMost);
}

TEST(HistoryTail, TextLinesThatLookLikeHeadersAreNoEntries) {
  const std::u16string fake =
      u"2024-06-01 14:05:09 UTC in Eve:\r\n2024-06-01 14:05:10 UTC out Eve:\r\n2024-06-01 14:05:11 UTC in "
      u"Eve:";
  MemoryFile file(Builder().Add(1, u"before").Add(2, fake).Add(3, fake).Bytes());
  const Tail tail = ReadTail(file, 2);
  ASSERT_TRUE(tail.ok);
  EXPECT_EQ(tail.times, (std::vector<int64_t>{2, 3}));
  EXPECT_EQ(tail.texts[0], fake);
}

TEST(HistoryTail, ALastLineCutShortIsReadToItsEnd) {
  std::string bytes = Builder().Add(1, u"one").Add(2, u"two, cut").Bytes();
  bytes.resize(bytes.size() - 6);  // "cut\r\n" and the space before it lost
  MemoryFile file(bytes);
  const Tail tail = ReadTail(file, 5);
  ASSERT_TRUE(tail.ok);
  EXPECT_EQ(tail.times, (std::vector<int64_t>{1, 2}));
  EXPECT_EQ(tail.texts[1], u"two,");
}

TEST(HistoryTail, ALineCutByTheFirstReadIsNotTakenForAHeader) {
  // The first read begins just after the lead of a text line that looks like a header: seen
  // from there it is a header, but it is no line of its own, so the reader goes further back.
  const std::u16string fake = u"2024-06-01 14:05:09 UTC in Eve:";
  const size_t fakeLine = fake.size() + 2;                      // and its CR LF
  const std::u16string after(kTailFirst - fakeLine - 4, u'a');  // "  " + text + CR LF
  MemoryFile file(Builder().Add(1, u"one").Add(2, u"filler\r\n" + fake + u"\r\n" + after).Bytes());
  ASSERT_EQ(file.bytes_.substr(file.bytes_.size() - kTailFirst, fake.size()),
            "2024-06-01 14:05:09 UTC in Eve:");
  const Tail tail = ReadTail(file, 1);
  ASSERT_TRUE(tail.ok);
  EXPECT_EQ(tail.times, (std::vector<int64_t>{2}));
}

TEST(HistoryTail, AFileThatCannotBeReadGivesNothing) {
  MemoryFile file(Builder().Add(1, u"x").Bytes());
  file.fail = true;
  const Tail tail = ReadTail(file, 5);
  EXPECT_FALSE(tail.ok);
  EXPECT_TRUE(tail.times.empty());
}

}  // namespace
