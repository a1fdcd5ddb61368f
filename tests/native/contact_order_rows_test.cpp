// The rows kept in the contact list's order, checked against the rule read literally: a plain
// sort by CompareContactRows after every change. Random rosters and presence sequences are
// cut into received blocks; the kept rows are settled once per block, as the window does, and
// after every block must stand in the order the plain sorts give.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "protocol/contact_order.h"

namespace {

struct Shown {
  uint32_t uin;
  std::u16string text;
  int image;
  bool operator<(const Shown& o) const {
    return std::tie(uin, text, image) < std::tie(o.uin, o.text, o.image);
  }
  bool operator==(const Shown& o) const {
    return std::tie(uin, text, image) == std::tie(o.uin, o.text, o.image);
  }
};

ContactSortKey KeyOf(const Shown& row) {
  ContactSortKey key;
  MakeContactSortKey(row.text.c_str(), row.image, &key);
  return key;
}

// The rule read literally: each change is followed by a sort of every row.
class PlainList {
 public:
  void Add(uint32_t uin, const std::u16string& text, size_t landing) {
    const Shown row{uin, text, kImageOffline};
    rows_.insert(rows_.begin() + std::min(landing, rows_.size()), {row, KeyOf(row)});
  }
  void SetImageByUin(uint32_t uin, int image) {
    for (auto& row : rows_)
      if (row.shown.uin == uin) row.shown.image = row.key.image = image;
  }
  void Remove(size_t index) { rows_.erase(rows_.begin() + index); }
  void Sort() {
    std::stable_sort(rows_.begin(), rows_.end(),
                     [](const Row& a, const Row& b) { return CompareContactRows(a.key, b.key) < 0; });
  }
  size_t Count() const { return rows_.size(); }
  const Shown& operator[](size_t i) const { return rows_[i].shown; }
  std::vector<Shown> Rows() const {
    std::vector<Shown> shown;
    for (const Row& row : rows_) shown.push_back(row.shown);
    return shown;
  }

 private:
  struct Row {
    Shown shown;
    ContactSortKey key;
  };
  std::vector<Row> rows_;
};

// The kept rows driven as the window drives them: sorts asked for within a block wait for its
// end, and a picture goes to every row of its Uin.
class KeptList {
 public:
  void Add(uint32_t uin, const std::u16string& text, int landing) {
    auto row = std::make_unique<ContactRow>();
    row->entry = {uin, {}};
    MakeContactSortKey(text.c_str(), kImageOffline, &row->key);
    ASSERT_TRUE(rows.Insert(row.get(), landing));
    texts.push_back(text);
    row->entry.itemIds[0] = uint8_t(texts.size() - 1);  // where the full text is kept
    row->entry.itemIds[1] = uint8_t((texts.size() - 1) >> 8);
    owned.push_back(std::move(row));
  }
  void SetImageByUin(uint32_t uin, int image) {
    rows.ForEachRowOfUin(uin, [&](int index) { rows.SetImage(index, image); });
  }
  void Remove(int index) { ASSERT_TRUE(rows.Remove(index)); }
  std::vector<Shown> Rows() const {
    std::vector<Shown> shown;
    for (int i = 0; i < rows.Count(); ++i) {
      const ContactRow* row = rows.At(i);
      shown.push_back(
          {row->entry.uin, texts[row->entry.itemIds[0] | row->entry.itemIds[1] << 8], row->key.image});
    }
    return shown;
  }
  ContactRows rows;
  std::vector<std::unique_ptr<ContactRow>> owned;
  std::vector<std::u16string> texts;
};

std::u16string RandomText(std::mt19937& random) {
  static const char16_t* const kPieces[] = {u"a", u"A", u"b",      u"B", u"\u0080",     u"\u00E9", u"\u0416",
                                            u"0", u"9", u"\u65E5", u" ", u"\U0001F600", u"Ann",    u"zz"};
  std::u16string text;
  for (int n = 1 + int(random() % 5); n > 0; --n) text += kPieces[random() % std::size(kPieces)];
  if (random() % 6 == 0) text = std::u16string(31, u'q') + text;  // equal to the rule on 31 units
  return text;
}

int RandomPicture(std::mt19937& random) {
  static constexpr int kPictures[] = {kImageOnline, kImageAway, kImageNotAvailable, kImageOffline};
  return kPictures[random() % std::size(kPictures)];
}

// One change as a handler asks for it; every one but an addition is followed by a sort.
struct Change {
  enum Kind { kAdd, kPicture, kRemove, kSort } kind;
  uint32_t uin;
  std::u16string text;
  int image;
  unsigned where;  // landing place of an addition, or which row is removed
};

void Apply(const Change& c, PlainList& plain, KeptList& kept) {
  switch (c.kind) {
    case Change::kAdd:
      plain.Add(c.uin, c.text, c.where % (plain.Count() + 1));
      kept.Add(c.uin, c.text, int(c.where % (kept.rows.Count() + 1)));
      break;
    case Change::kPicture:
      plain.SetImageByUin(c.uin, c.image);
      kept.SetImageByUin(c.uin, c.image);
      break;
    case Change::kRemove:
      // The same contact leaves both lists: the row the plain list has at that place.
      if (plain.Count() > 0) {
        const Shown gone = plain[c.where % plain.Count()];
        plain.Remove(c.where % plain.Count());
        const std::vector<Shown> rows = kept.Rows();
        kept.Remove(int(std::find(rows.begin(), rows.end(), gone) - rows.begin()));
      }
      break;
    case Change::kSort:
      plain.Sort();  // the kept rows settle at the end of the block
      break;
  }
}

void ExpectSameOrder(const PlainList& plain, const KeptList& kept, const std::string& where) {
  const std::vector<Shown> a = plain.Rows(), b = kept.Rows();
  ASSERT_EQ(a.size(), b.size()) << where;
  for (size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(CompareContactRows(KeyOf(a[i]), KeyOf(b[i])), 0) << where << ", row " << i;
    ASSERT_EQ(kept.rows.At(int(i))->index, int(i)) << where;
    if (i > 0) {
      ASSERT_LE(CompareContactRows(KeyOf(b[i - 1]), KeyOf(b[i])), 0) << where << ", row " << i;
    }
  }
  // Every picture went to a row of the right contact.
  std::vector<Shown> sa = a, sb = b;
  std::sort(sa.begin(), sa.end());
  std::sort(sb.begin(), sb.end());
  ASSERT_EQ(sa, sb) << where;
  // The lookup by Uin finds the first row in display order, and counts them all.
  std::map<uint32_t, std::pair<int, int>> firstAndCount;
  for (size_t i = b.size(); i-- > 0;) {
    auto& entry = firstAndCount[b[i].uin];
    entry = {int(i), entry.second + 1};
  }
  for (const auto& [uin, expected] : firstAndCount) {
    int matches = 0;
    ASSERT_EQ(kept.rows.FindUin(uin, &matches), expected.first) << where << ", Uin " << uin;
    ASSERT_EQ(matches, expected.second) << where << ", Uin " << uin;
  }
}

TEST(ContactRows, RandomRostersAndPresenceInBlocksStayInThePlainSortsOrder) {
  std::mt19937 random(20251220);
  for (int session = 0; session < 10; ++session) {
    PlainList plain;
    KeptList kept;
    std::vector<std::pair<uint32_t, std::u16string>> contacts;
    const int size = 1 + int(random() % 300);
    for (int i = 0; i < size; ++i) {
      if (!contacts.empty() && random() % 20 == 0)
        contacts.push_back(contacts[random() % contacts.size()]);  // one contact in two groups
      else
        contacts.push_back({uint32_t(10000 + random() % 100000), RandomText(random)});
    }
    // The roster, in one to three lists, each sorted once after its last row.
    std::vector<std::vector<Change>> blocks(1);
    const size_t lists = 1 + random() % 3;
    for (size_t i = 0; i < contacts.size(); ++i) {
      blocks.back().push_back({Change::kAdd, contacts[i].first, contacts[i].second, 0, unsigned(random())});
      if ((i + 1) % ((contacts.size() + lists - 1) / lists) == 0 || i + 1 == contacts.size()) {
        blocks.back().push_back({Change::kSort, 0, u"", 0, 0});
        if (random() % 2) blocks.emplace_back();
      }
    }
    // Then presence notices, a removal or an addition now and then, in blocks of 1 to 60.
    for (int b = 0; b < 30; ++b) {
      blocks.emplace_back();
      for (int n = 1 + int(random() % 60); n > 0; --n) {
        const unsigned pick = unsigned(random());
        if (pick % 40 == 0) {
          blocks.back().push_back({Change::kRemove, 0, u"", 0, unsigned(random())});
        } else if (pick % 40 == 1) {
          const uint32_t uin = uint32_t(200000 + random() % 1000);
          blocks.back().push_back({Change::kAdd, uin, RandomText(random), 0, unsigned(random())});
        } else {
          const uint32_t uin =
              pick % 10 == 0 ? uint32_t(random()) : contacts[random() % contacts.size()].first;
          blocks.back().push_back({Change::kPicture, uin, u"", RandomPicture(random), 0});
        }
        blocks.back().push_back({Change::kSort, 0, u"", 0, 0});
      }
    }
    for (size_t b = 0; b < blocks.size(); ++b) {
      for (const Change& c : blocks[b]) Apply(c, plain, kept);
      kept.rows.Settle();
      ExpectSameOrder(plain, kept, "session " + std::to_string(session) + ", block " + std::to_string(b));
      if (testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(ContactRows, RowsOfEqualRankKeepTheirOrderAndAChangeOnlyAmongPresentPicturesMovesNothing) {
  KeptList kept;
  const std::u16string prefix(31, u'q');
  for (const char16_t* tail : {u"3", u"1", u"2"}) kept.Add(1, prefix + tail, kept.rows.Count());  // one rank
  kept.Add(2, u"Ann", kept.rows.Count());
  ASSERT_TRUE(kept.rows.Settle());
  ASSERT_TRUE(kept.Rows()[0].text == u"Ann");
  EXPECT_TRUE(kept.Rows()[1].text == prefix + u"3");
  EXPECT_TRUE(kept.Rows()[2].text == prefix + u"1");
  EXPECT_TRUE(kept.Rows()[3].text == prefix + u"2");

  kept.rows.SetImage(0, kImageOnline);  // Ann goes online: she leads still, but must be placed
  EXPECT_FALSE(kept.rows.Settled());
  EXPECT_FALSE(kept.rows.Settle());
  for (int image : {kImageAway, kImageNotAvailable, kImageOnline}) {
    kept.rows.SetImage(0, image);
    EXPECT_TRUE(kept.rows.Settled()) << image;
  }
  // The first of the equal rows goes online and back: it returns behind the other two.
  kept.rows.SetImage(1, kImageOnline);
  kept.rows.SetImage(1, kImageOffline);
  EXPECT_TRUE(kept.rows.Settle());
  EXPECT_TRUE(kept.Rows()[3].text == prefix + u"3");
}

}  // namespace
