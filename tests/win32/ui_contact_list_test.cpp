// The contact list on a real list-view control: ordering, lookups, reading, removal and the
// ownership of each row's record. This program supplies its own record allocator (in place of
// the program's) so it can count what the list releases and make an allocation fail.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/wide.h"
#include "protocol/contact_order.h"
#include "tests/native/contact_order_cases.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

struct RecordLedger {
  std::set<ContactEntry*> live;
  std::vector<ContactEntry*> released;
  bool failNext = false;
} g_ledger;

}  // namespace

// The ledger holds the records by the ContactEntry each begins with, as the rows hand them out.
ContactRow* NewContactRecord() {
  if (g_ledger.failNext) {
    g_ledger.failNext = false;
    return nullptr;
  }
  auto* record = static_cast<ContactRow*>(HeapAlloc(GetProcessHeap(), 0, sizeof(ContactRow)));
  g_ledger.live.insert(&record->entry);
  return record;
}

void ReleaseContactRecord(ContactRow* record) {
  g_ledger.released.push_back(&record->entry);
  g_ledger.live.erase(&record->entry);
  HeapFree(GetProcessHeap(), 0, record);
}

namespace {

constexpr uint8_t kNoIds[4] = {};

// A list view with the contact list's style, in a hidden parent of its own.
class ContactListTest : public testing::Test {
 protected:
  void SetUp() override {
    INITCOMMONCONTROLSEX controls = {sizeof controls, ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&controls);
    parent_ = CreateWindowExW(0, L"STATIC", L"", WS_OVERLAPPEDWINDOW, 0, 0, 300, 400, nullptr, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    g_windows.contactList =
        CreateWindowExW(0, WC_LISTVIEWW, nullptr, WS_CHILD | WS_VISIBLE | LVS_SMALLICON | LVS_SORTDESCENDING,
                        0, 0, 290, 390, parent_, nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_TRUE(g_windows.contactList);
    g_ledger = {};
  }
  void TearDown() override {
    ClearContactList();
    DestroyWindow(parent_);
    g_windows.contactList = nullptr;
  }

  static void Add(const wchar_t* text, int image, uint32_t uin = 0, const uint8_t* ids = kNoIds) {
    ASSERT_TRUE(AddContactRow(text, uin, ids)) << uin;
    if (image != kImageOffline) {
      ASSERT_TRUE(SetContactImage(FindRowByUin(uin), image)) << uin;
    }
  }
  static void Add(const char16_t* text, int image, uint32_t uin = 0) { Add(AsWide(text), image, uin); }
  static int Count() { return int(SendMessageW(g_windows.contactList, LVM_GETITEMCOUNT, 0, 0)); }
  static std::wstring Text(int row) {
    wchar_t text[64];
    return ReadContactText(row, text, 64) ? text : L"<none>";
  }
  static std::vector<std::wstring> Texts() {
    std::vector<std::wstring> texts;
    for (int row = 0; row < Count(); ++row) texts.push_back(Text(row));
    return texts;
  }

  // The rows as the user reads them: by their place on screen, top to bottom, then left to right.
  static std::vector<std::wstring> ScreenTexts() {
    std::vector<std::pair<POINT, std::wstring>> placed;
    for (int row = 0; row < Count(); ++row) {
      POINT at = {};
      SendMessageW(g_windows.contactList, LVM_GETITEMPOSITION, WPARAM(row), LPARAM(&at));
      placed.push_back({at, Text(row)});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const auto& a, const auto& b) {
      return a.first.y != b.first.y ? a.first.y < b.first.y : a.first.x < b.first.x;
    });
    std::vector<std::wstring> texts;
    for (auto& p : placed) texts.push_back(p.second);
    return texts;
  }

  // After a sort: every neighbouring pair of rows in the rule's order, each row's record
  // telling its place, lookups by Uin finding what a walk of the control finds, and the rows
  // standing on screen in that order.
  static void ExpectInTheRulesOrder(const std::string& where) {
    ContactSortKey previous = {};
    for (int row = 0; row < Count(); ++row) {
      wchar_t text[64];
      int image = -1;
      ContactEntry* entry = nullptr;
      ASSERT_TRUE(ReadContactRow(row, text, 64, &image, &entry)) << where;
      ContactSortKey key;
      MakeContactSortKey(AsUnits(text), image, &key);
      if (row > 0) {
        ASSERT_LE(CompareContactRows(previous, key), 0) << where << ", rows " << row - 1 << " and " << row;
      }
      previous = key;
      ASSERT_EQ(reinterpret_cast<ContactRow*>(entry)->index, row) << where;
      int walked = 0;
      for (ContactEntry* other = nullptr; ReadContactRow(walked, nullptr, 0, nullptr, &other); ++walked)
        if (other->uin == entry->uin) break;
      ASSERT_EQ(FindRowByUin(entry->uin), walked) << where << ", Uin " << entry->uin;
    }
    ASSERT_EQ(ScreenTexts(), Texts()) << where;
  }

  HWND parent_ = nullptr;
};

TEST_F(ContactListTest, RealControlOrdersEveryCaseOfTheTable) {
  for (const auto& c : kContactOrderCases) {
    if (c.expected == 0) continue;  // equal rank: the control may keep either order
    const auto& first =
        c.expected < 0 ? c : ContactOrderCase{c.what, c.textB, c.imageB, c.textA, c.imageA, 0};
    for (bool firstAddedFirst : {true, false}) {
      ClearContactList();
      if (firstAddedFirst) {
        Add(first.textA, first.imageA, 1);
        Add(first.textB, first.imageB, 2);
      } else {
        Add(first.textB, first.imageB, 2);
        Add(first.textA, first.imageA, 1);
      }
      SortContactList();
      ContactEntry entry;
      ASSERT_TRUE(ReadContactEntry(0, &entry)) << c.what;
      EXPECT_EQ(entry.uin, 1u) << c.what << (firstAddedFirst ? " (added first)" : " (added second)");
    }
  }
}

TEST_F(ContactListTest, RosterSortsAndAContactComingOnlineMoves) {
  std::vector<int> order = {0, 1, 2, 3};
  do {
    ClearContactList();
    for (int i : order) Add(kRosterBefore[i].text, kRosterBefore[i].image, uint32_t(100 + i));
    SortContactList();
    EXPECT_EQ(Texts(), (std::vector<std::wstring>{L"Al", L"Bob", L"Carl", L"Aaron"}));
    EXPECT_EQ(ScreenTexts(), Texts());  // the rows stand on screen in their sorted order
    ASSERT_TRUE(SetContactImage(FindRowByUin(103), kImageOnline));
    SortContactList();
    std::vector<std::wstring> after;
    for (const char16_t* text : kRosterAfterAaronOnline) after.push_back(AsWide(text));
    EXPECT_EQ(Texts(), after);
    EXPECT_EQ(ScreenTexts(), Texts());
  } while (std::next_permutation(order.begin(), order.end()));
}

// Many rows with shared prefixes, both cases, letters of other scripts, surrogate pairs and
// every picture: after each sort every neighbouring pair is in the rule's order and each record
// still sits on its own row.
TEST_F(ContactListTest, RandomRostersStayInTheRulesOrderThroughPresenceChanges) {
  std::mt19937 random(20240611);
  const wchar_t* pieces[] = {L"a", L"A", L"b", L"B",   L"\x80", L"\xE9", L"\x416", L"\xD83D\xDE00",
                             L"0", L"9", L" ", L"Ann", L"Bob",  L"zz"};
  std::vector<std::wstring> texts;
  for (uint32_t uin = 1; uin <= 300; ++uin) {
    std::wstring text;
    const int n = 1 + int(random() % 5);
    for (int i = 0; i < n; ++i) text += pieces[random() % std::size(pieces)];
    if (random() % 8 == 0) text = std::wstring(31, L'q') + text;  // ties on the first 31 units
    texts.push_back(text);
    Add(text.c_str(), 1 + int(random() % 4), uin);
  }
  for (int round = 0; round < 4; ++round) {
    SortContactList();
    ASSERT_EQ(Count(), 300);
    for (int row = 0; row < Count(); ++row) {
      wchar_t text[64];
      ContactEntry* entry = nullptr;
      ASSERT_TRUE(ReadContactRow(row, text, 64, nullptr, &entry));
      EXPECT_EQ(texts[entry->uin - 1], text) << "row " << row;
    }
    ExpectInTheRulesOrder("round " + std::to_string(round));
    for (int change = 0; change < 60; ++change)
      SetContactImage(FindRowByUin(1 + random() % 300), 1 + int(random() % 4));
  }
}

// Groups of changes as a received block brings them: rows added unplaced, pictures changed by
// Uin (some Uins on two rows), sorts asked for in between. After each group the rows are in the
// rule's order, every row of a contact shows the picture it was last given, and the control
// places rows by their text again.
TEST_F(ContactListTest, GroupsOfChangesEndInTheRulesOrder) {
  std::mt19937 random(20251220);
  const wchar_t* pieces[] = {L"a", L"A", L"b", L"\x80", L"\xE9", L"\x416", L"0", L" ", L"Ann", L"Bob"};
  std::map<uint32_t, int> pictures;
  std::set<uint32_t> mixed;  // a second row came offline after the first got a picture
  uint32_t next = 1;
  for (int group = 0; group < 12; ++group) {
    BeginContactChanges();
    for (int change = 0; change < 80; ++change) {
      const unsigned pick = unsigned(random() % 10);
      if (pick < 3 || next == 1) {
        std::wstring text;
        for (int n = 1 + int(random() % 4); n > 0; --n) text += pieces[random() % std::size(pieces)];
        uint32_t uin = next;
        if (next > 2 && random() % 10 == 0) {  // one contact on two rows
          uin = 1 + random() % (next - 1);
          if (pictures[uin] != kImageOffline) mixed.insert(uin);
        } else {
          ++next;
          pictures[uin] = kImageOffline;
        }
        ASSERT_TRUE(AddContactRow(text.c_str(), uin, kNoIds));
      } else if (pick < 9) {
        const uint32_t uin = 1 + random() % (next - 1);
        const int image = 1 + int(random() % 4);
        EXPECT_TRUE(SetContactPresence(uin, image, false));
        pictures[uin] = image;
        mixed.erase(uin);
      }
      SortContactList();
    }
    EndContactChanges();
    EXPECT_TRUE(GetWindowLongW(g_windows.contactList, GWL_STYLE) & LVS_SORTDESCENDING);
    ExpectInTheRulesOrder("group " + std::to_string(group));
    for (int row = 0; row < Count(); ++row) {
      int image = -1;
      ContactEntry* entry = nullptr;
      ASSERT_TRUE(ReadContactRow(row, nullptr, 0, &image, &entry));
      if (!mixed.count(entry->uin)) {
        ASSERT_EQ(image, pictures[entry->uin]) << "group " << group << ", Uin " << entry->uin;
      }
    }
  }
  EXPECT_FALSE(SetContactPresence(next, kImageOnline, false));
}

TEST_F(ContactListTest, LookupsOnAnEmptyListFindNothing) {
  const uint8_t ids[4] = {0, 1, 0, 2};
  EXPECT_EQ(FindRowByUin(0), -1);
  EXPECT_EQ(FindRowByUin(12345), -1);
  EXPECT_EQ(FindRowByItemIds(ids), -1);
  EXPECT_EQ(FocusedContact(), -1);
}

TEST_F(ContactListTest, FindRowByItemIdsNeedsGroupAndItemTogether) {
  const uint8_t ids[4] = {0x00, 0x01, 0x00, 0x05};
  const uint8_t other[4] = {0x00, 0x02, 0x00, 0x06};
  Add(L"Ann", kImageOnline, 11, ids);
  Add(L"Bob", kImageOnline, 22, other);
  SortContactList();
  const struct {
    uint8_t ids[4];
    const wchar_t* found;
  } cases[] = {
      {{0x00, 0x01, 0x00, 0x05}, L"Ann"},  {{0x00, 0x02, 0x00, 0x06}, L"Bob"},
      {{0x00, 0x02, 0x00, 0x05}, nullptr},  // Ann's item id in Bob's group
      {{0x00, 0x01, 0x00, 0x06}, nullptr},  // Bob's item id in Ann's group
      {{0x01, 0x00, 0x05, 0x00}, nullptr},  // the same bytes in the other order
  };
  for (const auto& c : cases) {
    const int row = FindRowByItemIds(c.ids);
    EXPECT_EQ(row == -1 ? L"<none>" : Text(row), c.found ? c.found : L"<none>");
  }
  EXPECT_EQ(Text(FindRowByUin(22)), L"Bob");
  EXPECT_EQ(FindRowByUin(33), -1);
}

TEST_F(ContactListTest, NewRowsAreOfflineAndReadBackWhole) {
  const uint8_t ids[4] = {0x12, 0x34, 0x56, 0x78};
  ASSERT_TRUE(AddContactRow(L"Carlos", 4000000000u, ids));
  ASSERT_TRUE(AddContactRow(L"123456789", 123456789, kNoIds));
  for (int row = 0; row < 2; ++row) {
    int image = -1;
    ASSERT_TRUE(ReadContactRow(row, nullptr, 0, &image, nullptr));
    EXPECT_EQ(image, kImageOffline);  // never the picture of index 0
  }
  const int row = FindRowByUin(4000000000u);
  wchar_t text[16];
  int image = -1;
  ContactEntry* entry = nullptr;
  ASSERT_TRUE(ReadContactRow(row, text, 16, &image, &entry));
  EXPECT_STREQ(text, L"Carlos");
  EXPECT_EQ(entry->uin, 4000000000u);
  EXPECT_EQ(0, std::memcmp(entry->itemIds, ids, 4));
  ASSERT_TRUE(ReadContactText(row, text, 4));
  EXPECT_STREQ(text, L"Car");
}

TEST_F(ContactListTest, RowMinusOneIsAbsent) {
  Add(L"Ann", kImageOnline, 1);
  ContactEntry entry;
  wchar_t text[8];
  EXPECT_FALSE(SetContactImage(-1, kImageAway));
  EXPECT_FALSE(ReadContactEntry(-1, &entry));
  EXPECT_FALSE(ReadContactText(-1, text, 8));
  RemoveContactRow(-1);
  EXPECT_EQ(Count(), 1);
  EXPECT_TRUE(g_ledger.released.empty());
}

TEST_F(ContactListTest, FocusedContactIsTheRowWithTheFocus) {
  Add(L"Ann", kImageOnline, 1);
  Add(L"Bob", kImageOnline, 2);
  Add(L"Cy", kImageOnline, 3);
  SortContactList();
  EXPECT_EQ(FocusedContact(), -1);
  ListView_SetItemState(g_windows.contactList, 1, LVIS_FOCUSED, LVIS_FOCUSED);
  EXPECT_EQ(FocusedContact(), 1);
  EXPECT_EQ(Text(FocusedContact()), L"Bob");
}

TEST_F(ContactListTest, RemoveContactRowReleasesThatRowsRecordOnly) {
  Add(L"Ann", kImageOnline, 1);
  Add(L"Bob", kImageAway, 2);
  SortContactList();
  ContactEntry* bob = nullptr;
  ASSERT_TRUE(ReadContactRow(FindRowByUin(2), nullptr, 0, nullptr, &bob));
  RemoveContactRow(FindRowByUin(2));
  EXPECT_EQ(g_ledger.released, std::vector<ContactEntry*>{bob});
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Ann"});
}

TEST_F(ContactListTest, ClearContactListReleasesEachRecordOnceAndLeavesNoRow) {
  for (int n : {0, 1, 7, 120}) {
    ClearContactList();
    g_ledger.released.clear();
    for (int i = 0; i < n; ++i) Add((L"c" + std::to_wstring(i)).c_str(), 1 + i % 4, uint32_t(i + 1));
    SortContactList();
    const std::set<ContactEntry*> held = g_ledger.live;
    ASSERT_EQ(held.size(), size_t(n));
    ClearContactList();
    EXPECT_EQ(Count(), 0) << n;
    EXPECT_EQ(g_ledger.released.size(), size_t(n)) << n;
    EXPECT_EQ(std::set<ContactEntry*>(g_ledger.released.begin(), g_ledger.released.end()), held) << n;
    EXPECT_TRUE(g_ledger.live.empty()) << n;
  }
}

TEST_F(ContactListTest, NoRowWithoutARecord) {
  Add(L"Ann", kImageOnline, 1);
  g_ledger.failNext = true;
  EXPECT_FALSE(AddContactRow(L"Bob", 2, kNoIds));
  EXPECT_EQ(Texts(), std::vector<std::wstring>{L"Ann"});
  EXPECT_EQ(FindRowByUin(2), -1);
}

// Rows keep their texts exactly in every script, an emoji's surrogate pair included, and the
// contact's capability follows its presence: every row of it, none for a Uin without a row,
// and a second row of a contact brings it along.
TEST_F(ContactListTest, RowsKeepEveryScriptAndTheContactsCapability) {
  const std::wstring texts[] = {L"\x41F\x440\x438\x432\x435\x442", L"\x65E5\x672C", L"\x3B3\x3B5\x3B9\x3B1",
                                L"\x645\x631\x62D\x628\x627", L"Emoji \xD83D\xDE00!"};
  uint32_t uin = 1;
  for (const std::wstring& text : texts) Add(text.c_str(), kImageOnline, uin++);
  SortContactList();
  for (uint32_t u = 1; u < uin; ++u) EXPECT_EQ(Text(FindRowByUin(u)), texts[u - 1]) << u;
  EXPECT_FALSE(ContactTakesUcs2(1));
  EXPECT_TRUE(SetContactPresence(1, kImageAway, true));
  EXPECT_TRUE(ContactTakesUcs2(1));
  EXPECT_FALSE(ContactTakesUcs2(2));
  EXPECT_FALSE(ContactTakesUcs2(99));
  const uint8_t otherGroup[4] = {0, 7, 0, 1};
  ASSERT_TRUE(AddContactRow(L"Again", 1, otherGroup));
  EXPECT_TRUE(ContactTakesUcs2(1));
  EXPECT_TRUE(SetContactPresence(1, kImageOffline, false));
  for (int row = 0; row < Count(); ++row) {
    ContactEntry* entry = nullptr;
    ASSERT_TRUE(ReadContactRow(row, nullptr, 0, nullptr, &entry));
    if (entry->uin == 1) {
      EXPECT_FALSE(reinterpret_cast<ContactRow*>(entry)->takesUcs2) << row;
    }
  }
  EXPECT_FALSE(SetContactPresence(99, kImageOnline, true));
}

}  // namespace
