// The contact-list ordering rule on its own, case by case and over a small roster.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "protocol/contact_order.h"
#include "tests/native/contact_order_cases.h"

namespace {

// Reduces any int to -1, 0 or 1. The case table states only the sign of a comparison, so the rule
// may return any magnitude.
int Sign(int v) { return (v > 0) - (v < 0); }

// Each case runs both ways: if A against B gives -1, B against A must give 1, and a tie must stay
// 0. A rule that failed this would be no valid order for std::sort.
TEST(ContactOrder, CasesInBothDirections) {
  for (const auto& c : kContactOrderCases) {
    EXPECT_EQ(Sign(CompareContactRows(c.textA, c.imageA, c.textB, c.imageB)), c.expected) << c.what;
    EXPECT_EQ(Sign(CompareContactRows(c.textB, c.imageB, c.textA, c.imageA)), -c.expected) << c.what;
  }
}

// Takes its rows by value, so the caller's copy keeps its insertion order for the next change.
std::vector<std::u16string> Sorted(std::vector<ContactSortKey> rows) {
  std::sort(rows.begin(), rows.end(),
            [](const ContactSortKey& a, const ContactSortKey& b) { return CompareContactRows(a, b) < 0; });
  std::vector<std::u16string> texts;
  for (const auto& r : rows) texts.push_back(r.text);
  return texts;
}

// Starting from ascending order, next_permutation reaches all 24 arrangements before it returns
// false.
TEST(ContactOrder, RosterFromEveryInsertionOrderAndAfterAaronComesOnline) {
  std::vector<int> order = {0, 1, 2, 3};
  do {
    std::vector<ContactSortKey> rows(4);
    for (int i = 0; i < 4; ++i)
      MakeContactSortKey(kRosterBefore[order[i]].text, kRosterBefore[order[i]].image, &rows[i]);
    EXPECT_EQ(Sorted(rows), (std::vector<std::u16string>{u"Al", u"Bob", u"Carl", u"Aaron"}));
    // Only the picture changes; Aaron moves from last to first because his text now counts among
    // the present rows.
    for (auto& r : rows)
      if (std::u16string(r.text) == u"Aaron") r.image = kImageOnline;
    EXPECT_EQ(Sorted(rows), (std::vector<std::u16string>(std::begin(kRosterAfterAaronOnline),
                                                         std::end(kRosterAfterAaronOnline))));
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST(ContactOrder, KeyHoldsAtMost31Units) {
  ContactSortKey key;
  MakeContactSortKey(u"0123456789012345678901234567890123456789", kImageAway, &key);
  EXPECT_EQ(std::u16string(key.text), u"0123456789012345678901234567890");
  EXPECT_EQ(key.image, kImageAway);
}

}  // namespace
