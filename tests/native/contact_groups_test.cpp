// The lines of the contact list with its groups: headers, their counts and order, the contacts
// under them, folding, hidden offline contacts and the plain list.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "protocol/contact_groups.h"
#include "util/unicode.h"

namespace {

// The texts of these tests are 7-bit: written plainly here, UTF-16 in the list.
std::u16string W(const char* text) {
  return std::u16string(text, text + std::char_traits<char>::length(text));
}
std::string N(const char16_t* text) {
  // Three bytes for each UTF-16 unit are enough: a single unit takes at most 3 in UTF-8, and a
  // surrogate pair takes 4 for its two units. The resize then cuts the string to the length
  // written.
  std::string out(3 * WideLength(text) + 1, '\0');
  out.resize(EncodeUtf8(text, WideLength(text), out.data(), out.size()));
  return out;
}

struct Contact {
  uint32_t uin;
  // The group's id as its record gives it, not an index into the list's groups.
  uint16_t group;
  const char* text;
  // Any image other than kImageOffline counts as online in a header's first number.
  int image;
};

// Rows kept in the list's order, as the window keeps them, and the grouped lines over them.
class Fixture {
 public:
  explicit Fixture(const std::vector<Contact>& contacts) {
    for (const Contact& c : contacts) Add(c);
    rows.Settle();
  }
  // Leaves the rows unsettled; the constructor calls Settle once after the last one.
  void Add(const Contact& c) {
    auto row = std::make_unique<ContactRow>();
    row->entry.uin = c.uin;
    // The ids are big-endian, the group's first and then the item's, for which the low 16 bits of
    // the Uin serve: 10003 is 0x2713, so bytes 27 13. One Uin in two groups thus gives two rows
    // that differ in the first pair.
    row->entry.itemIds[0] = uint8_t(c.group >> 8);
    row->entry.itemIds[1] = uint8_t(c.group);
    row->entry.itemIds[2] = uint8_t(c.uin >> 8);
    row->entry.itemIds[3] = uint8_t(c.uin);
    MakeContactSortKey(W(c.text).c_str(), c.image, &row->key);
    // The rows get a plain pointer, while owned keeps the object. Growth of that vector moves only
    // the unique_ptrs, so the pointer stays good.
    rows.Insert(row.get(), rows.Count());
    owned.push_back(std::move(row));
  }
  void SetImage(uint32_t uin, int image) {
    // A contact in several groups has a row in each, and all of them must change. Settle waits
    // until the walk is over, since the callback works by row index.
    rows.ForEachRowOfUin(uin, [&](int index) { rows.SetImage(index, image); });
    rows.Settle();
  }
  // The lines as text: "[Friends (1/2)]" for a header, "Alice" for a contact.
  std::vector<std::string> Lines() {
    // Laid out anew on each call, so changes to rows, groups, folding or hiding since the last
    // call show. EXPECT and not ASSERT, because ASSERT needs a function that returns void.
    EXPECT_TRUE(list.Layout(rows));
    std::vector<std::string> out;
    for (int i = 0; i < list.LineCount(); ++i) {
      const ListLine& line = list.Line(i);
      if (line.contact) {
        out.push_back(N(line.contact->key.text));
        // With groups shown, a contact's line carries the index of the group it stands under; in
        // the plain list it carries -1.
        if (list.ShowGroups()) {
          EXPECT_GE(line.group, 0);
        } else {
          EXPECT_EQ(line.group, -1);
        }
      } else {
        char16_t text[kGroupNameCapacity + 32];
        list.HeaderText(line.group, text, kGroupNameCapacity + 32);
        out.push_back("[" + N(text) + "]");
      }
    }
    return out;
  }
  int GroupIndex(const char* name) const {
    // The bound is inclusive: the index GroupCount() is the group "Other contacts", which the
    // count leaves out. Indexes follow the present order of the groups, so look one up again after
    // the groups change.
    for (int g = 0; g <= list.GroupCount(); ++g)
      if (N(list.Group(g).name) == name) return g;
    ADD_FAILURE() << "no group " << name;
    return -1;
  }

  // Declared before rows so that it is destroyed after it, and the pointers held there never
  // outlive their objects.
  std::vector<std::unique_ptr<ContactRow>> owned;
  ContactRows rows;
  GroupedList list;
};

using Lines = std::vector<std::string>;

// Three groups, received as Friends (1), Bots (2), Family (3); a contact of group 9, which no
// record names, and one of group 0.
const std::vector<Contact> kRoster = {
    {10002, 2, "Echo", kImageOnline},    {10003, 1, "alice", kImageAway},
    {10004, 1, "Bob", kImageOffline},    {10005, 1, "Carol", kImageNotAvailable},
    {10006, 3, "Dad", kImageOffline},    {10007, 9, "Stray", kImageOnline},
    {10008, 1, "Aaron", kImageOffline},  {10009, 0, "Rooted", kImageOffline},
    {10010, 2, "Bender", kImageOffline}, {10011, 1, "Zed", kImageOnline},
};

void AddGroups(GroupedList& list) {
  list.AddGroup(0, u"");  // the master group is no group of its own
  list.AddGroup(1, u"Friends");
  list.AddGroup(2, u"Bots");
  list.AddGroup(3, u"Family");
}

TEST(ContactGroups, HeadersInTheMasterGroupsOrderWithTheirCountsAndContactsInTheListsOrder) {
  Fixture f(kRoster);
  AddGroups(f.list);
  const uint16_t order[] = {3, 1, 2};
  f.list.SetGroupOrder(order, 3);
  // Friends reads 3/5 because Zed is online, alice away and Carol not available; Aaron and Bob are
  // offline and come last. Within each part the texts compare by case, so "Zed" stands before
  // "alice". Stray, of the unnamed group 9, and Rooted, of group 0, are gathered at the end.
  EXPECT_EQ(f.Lines(), (Lines{"[Family (0/1)]", "Dad",                                     //
                              "[Friends (3/5)]", "Carol", "Zed", "alice", "Aaron", "Bob",  //
                              "[Bots (1/2)]", "Echo", "Bender",                            //
                              "[Other contacts (1/2)]", "Stray", "Rooted"}));
}

TEST(ContactGroups, OrderAsReceivedOrAsTheMasterGroupListsItsIds) {
  const struct {
    const char* what;
    // Tells no call of SetGroupOrder from a call with an empty list; both must leave the order as
    // received.
    bool ordered;
    std::vector<uint16_t> ids;
    Lines headers;
  } cases[] = {
      {"no order given", false, {}, {"Friends", "Bots", "Family"}},
      {"an empty list", true, {}, {"Friends", "Bots", "Family"}},
      {"all three", true, {2, 3, 1}, {"Bots", "Family", "Friends"}},
      {"one left out follows as received", true, {3}, {"Family", "Friends", "Bots"}},
      {"unknown, repeated and master ids passed over", true, {7, 2, 0, 2, 1}, {"Bots", "Friends", "Family"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Fixture f({});
    AddGroups(f.list);
    // In the last case 7 names no group, 0 is the master and the second 2 is a repeat, which
    // leaves 2, 1; group 3, not listed, follows.
    if (c.ordered) f.list.SetGroupOrder(c.ids.data(), c.ids.size());
    Lines want;
    for (const std::string& name : c.headers) want.push_back("[" + name + " (0/0)]");
    EXPECT_EQ(f.Lines(), want) << "empty groups keep their headers; no header for no other contacts";
  }
}

TEST(ContactGroups, OrderGivenBeforeTheGroupsArriveAndAGroupMetAgainIsRenamed) {
  Fixture f({{10003, 1, "Ann", kImageOnline}, {10004, 2, "Ben", kImageOnline}});
  const uint16_t order[] = {2, 1};
  f.list.SetGroupOrder(order, 2);  // the master group may come first in a list sent in parts
  f.list.AddGroup(1, u"Friends");
  // Group 2 has a place in the order but no record yet, so Ben falls to the other contacts. Once
  // the record arrives, the order given earlier puts his group first.
  EXPECT_EQ(f.Lines(), (Lines{"[Friends (1/1)]", "Ann", "[Other contacts (1/1)]", "Ben"}));
  f.list.AddGroup(2, u"Work");
  f.list.AddGroup(1, u"Pals");
  EXPECT_EQ(f.Lines(), (Lines{"[Work (1/1)]", "Ben", "[Pals (1/1)]", "Ann"}));
  EXPECT_EQ(f.list.GroupCount(), 2);
}

TEST(ContactGroups, FoldedGroupsShowTheirHeaderOnlyAndStayFoldedAcrossASignOn) {
  Fixture f(kRoster);
  AddGroups(f.list);
  f.list.SetFolded(f.GroupIndex("Friends"), true);
  f.list.SetFolded(f.GroupIndex("Other contacts"), true);
  EXPECT_EQ(f.Lines(), (Lines{"[Friends (3/5)]", "[Bots (1/2)]", "Echo", "Bender", "[Family (0/1)]", "Dad",
                              "[Other contacts (1/2)]"}));
  // A new sign-on brings the groups again, in another order: folding follows the group's id.
  f.list.ClearGroups();
  f.list.AddGroup(3, u"Family");
  f.list.AddGroup(1, u"Friends");
  // Bots did not come again, so Echo and Bender join Stray and Rooted: 2 of 4 online. That group
  // stays folded too, though no record gives it an id.
  EXPECT_EQ(f.Lines(), (Lines{"[Family (0/1)]", "Dad", "[Friends (3/5)]", "[Other contacts (2/4)]"}));
  // Looked up afresh, since Friends was index 0 before the new sign-on and is 1 now.
  f.list.SetFolded(f.GroupIndex("Friends"), false);
  f.list.SetFolded(f.GroupIndex("Other contacts"), false);
  EXPECT_EQ(f.Lines(), (Lines{"[Family (0/1)]", "Dad", "[Friends (3/5)]", "Carol", "Zed", "alice", "Aaron",
                              "Bob", "[Other contacts (2/4)]", "Echo", "Stray", "Bender", "Rooted"}));
}

TEST(ContactGroups, HiddenOfflineContactsStillCountAndThePlainListWithoutGroups) {
  Fixture f(kRoster);
  AddGroups(f.list);
  f.list.SetHideOffline(true);
  // Dad is hidden, yet Family keeps its header and its 0/1: hiding takes away lines, not contacts
  // from the counts.
  EXPECT_EQ(f.Lines(), (Lines{"[Friends (3/5)]", "Carol", "Zed", "alice", "[Bots (1/2)]", "Echo",
                              "[Family (0/1)]", "[Other contacts (1/2)]", "Stray"}));
  f.list.SetShowGroups(false);
  // Hiding still applies with the groups off, so just the five contacts that are not offline
  // remain.
  EXPECT_EQ(f.Lines(), (Lines{"Carol", "Echo", "Stray", "Zed", "alice"}));
  f.list.SetHideOffline(false);
  const Lines plain = f.Lines();
  Lines rows;
  for (int i = 0; i < f.rows.Count(); ++i) rows.push_back(N(f.rows.At(i)->key.text));
  EXPECT_EQ(plain, rows) << "groups off: the list's own order, every row";
  EXPECT_EQ(plain,
            (Lines{"Carol", "Echo", "Stray", "Zed", "alice", "Aaron", "Bender", "Bob", "Dad", "Rooted"}));
}

TEST(ContactGroups, PresenceMovesAContactWithinItsGroupAndChangesTheCount) {
  Fixture f(kRoster);
  AddGroups(f.list);
  f.SetImage(10008, kImageOnline);   // Aaron comes online
  f.SetImage(10011, kImageOffline);  // Zed goes
  const Lines lines = f.Lines();
  // One comes as another goes, so the header still reads 3/5 while Aaron moves to the front and
  // Zed to the end. The six lines are that header and its five contacts.
  EXPECT_EQ(Lines(lines.begin(), lines.begin() + 6),
            (Lines{"[Friends (3/5)]", "Aaron", "Carol", "alice", "Bob", "Zed"}));
}

TEST(ContactGroups, AContactInTwoGroupsStandsAndCountsInBoth) {
  Fixture f(
      {{10003, 1, "Ann", kImageOffline}, {10003, 2, "Ann", kImageOffline}, {10004, 2, "Ben", kImageOnline}});
  AddGroups(f.list);
  // One call changes both of Ann's rows, so each group's first number rises by one: Friends from 0
  // to 1, Bots from 1 to 2.
  f.SetImage(10003, kImageAway);
  EXPECT_EQ(f.Lines(), (Lines{"[Friends (1/1)]", "Ann", "[Bots (2/2)]", "Ann", "Ben", "[Family (0/0)]"}));
}

TEST(ContactGroups, HeaderTextIsCutAtItsBufferAndLongNamesAtTheirs) {
  Fixture f({{10003, 1, "Ann", kImageOnline}});
  const std::u16string longName(300, u'g');
  f.list.AddGroup(1, longName.c_str());
  // The counts in a header come from the layout, so it must have run before HeaderText is asked
  // for " (1/1)".
  ASSERT_TRUE(f.list.Layout(f.rows));
  char16_t text[kGroupNameCapacity + 32];
  f.list.HeaderText(0, text, kGroupNameCapacity + 32);
  EXPECT_EQ(N(text), std::string(kGroupNameCapacity - 1, 'g') + " (1/1)");
  char16_t small[8];
  f.list.HeaderText(0, small, 8);
  EXPECT_EQ(N(small), "ggggggg");
  f.list.AddGroup(1, u"Pals");
  // A new name shows without another layout. Of "Pals (1/1)" the 8 units hold seven and the
  // closing zero.
  f.list.HeaderText(0, small, 8);
  EXPECT_EQ(N(small), "Pals (1");
  // A name in any script, an emoji included, is kept whole or not at all.
  f.list.AddGroup(1, u"\u0414\u0440\u0443\u0437\u044C\u044F \U0001F600");
  f.list.HeaderText(0, text, kGroupNameCapacity + 32);
  EXPECT_EQ(N(text), "\u0414\u0440\u0443\u0437\u044C\u044F \U0001F600 (1/1)");
  char16_t nine[9];
  // Six letters and a space take 7 of the 8 usable units, and the emoji needs 2. It is left out
  // whole, and the space that comes before the count fills the last unit, hence two spaces at the
  // end.
  f.list.HeaderText(0, nine, 9);
  EXPECT_EQ(N(nine), "\u0414\u0440\u0443\u0437\u044C\u044F  ") << "no half of the pair";
}

}  // namespace
