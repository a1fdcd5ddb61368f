// The contact-list ordering rule, and the rows kept in its order.
#include "protocol/contact_order.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "util/unicode.h"

// Ranks contact rows and keeps them in rank order. A row's text and picture are reduced to a
// fixed-size key, and ContactRows holds the same row pointers twice, in display order and sorted
// by Uin. Insert and SetImage only mark a row as unplaced; Settle later sorts the marked rows and
// merges them among the others. Lookups by Uin answer with the index stored in the row, so that
// number has to follow every shift of the display array.
void MakeContactSortKey(const char16_t* text, int image, ContactSortKey* key) {
  // One slot is kept for the NUL; texts that differ only after their first 31 units rank as equal.
  constexpr size_t kMost = sizeof key->text / sizeof key->text[0] - 1;
  size_t n = 0;
  while (n < kMost && text[n] != 0) {
    key->text[n] = text[n];
    ++n;
  }
  key->text[n] = 0;
  key->image = image;
}

int CompareContactRows(const ContactSortKey& a, const ContactSortKey& b) {
  // Online, away and not-available rows rank alike; only "offline" is pushed to the end.
  if (a.image != b.image) {
    // The pictures differ here, so at most one side is offline, and swapping a and b flips the
    // sign as sorting requires.
    if (a.image == kImageOffline) return 1;
    if (b.image == kImageOffline) return -1;
  }
  return CompareWideTexts(a.text, b.text);
}

int CompareContactRows(const char16_t* textA, int imageA, const char16_t* textB, int imageB) {
  ContactSortKey a, b;
  MakeContactSortKey(textA, imageA, &a);
  MakeContactSortKey(textB, imageB, &b);
  return CompareContactRows(a, b);
}

ContactRows::~ContactRows() {
  delete[] order_;
  delete[] byUin_;
  delete[] spare_;
}

bool ContactRows::Reserve(int count) {
  if (count <= capacity_) return true;
  // Doubling keeps repeated inserts cheap: the first row makes room for 16, the 17th for 32, while
  // Reserve(100) on 16 gives exactly 100.
  const int capacity = std::max({count, capacity_ * 2, 16});
  ContactRow** order = new (std::nothrow) ContactRow*[capacity];
  ContactRow** byUin = new (std::nothrow) ContactRow*[capacity];
  ContactRow** spare = new (std::nothrow) ContactRow*[capacity];
  // All three arrays must exist before any old one is released, so a failure leaves the rows as
  // they were.
  if (!order || !byUin || !spare) {
    delete[] order;
    delete[] byUin;
    delete[] spare;
    return false;
  }
  // Before the first growth the old arrays are null, which memcpy must not be given. The spare
  // array holds nothing between calls to Settle, so it is not copied.
  if (count_) {
    std::memcpy(order, order_, count_ * sizeof *order);
    std::memcpy(byUin, byUin_, count_ * sizeof *byUin);
  }
  delete[] order_;
  delete[] byUin_;
  delete[] spare_;
  order_ = order;
  byUin_ = byUin;
  spare_ = spare;
  capacity_ = capacity;
  return true;
}

void ContactRows::Renumber(int from) {
  for (int i = from; i < count_; ++i) order_[i]->index = i;
}

int ContactRows::UinLowerBound(uint32_t uin) const {
  return int(std::lower_bound(byUin_, byUin_ + count_, uin,
                              [](const ContactRow* row, uint32_t u) { return row->entry.uin < u; }) -
             byUin_);
}

bool ContactRows::Insert(ContactRow* row, int index) {
  if (!Reserve(count_ + 1)) return false;
  index = std::clamp(index, 0, count_);
  std::memmove(order_ + index + 1, order_ + index, (count_ - index) * sizeof *order_);
  order_[index] = row;
  // The upper bound puts a new row behind those already sharing its Uin, so TakesUcs2 goes on
  // answering from the one inserted first.
  const int at = int(std::upper_bound(byUin_, byUin_ + count_, row->entry.uin,
                                      [](uint32_t u, const ContactRow* r) { return u < r->entry.uin; }) -
                     byUin_);
  std::memmove(byUin_ + at + 1, byUin_ + at, (count_ - at) * sizeof *byUin_);
  byUin_[at] = row;
  // The count goes up before Renumber, which stops at count_ and would otherwise miss the last
  // row.
  ++count_;
  Renumber(index);
  row->unplaced = true;
  ++unplaced_;
  return true;
}

ContactRow* ContactRows::Remove(int index) {
  ContactRow* row = At(index);
  if (!row) return nullptr;
  std::memmove(order_ + index, order_ + index + 1, (count_ - index - 1) * sizeof *order_);
  // This finds the row only if its Uin is unchanged since Insert; otherwise the scan below could
  // run past the array.
  int at = UinLowerBound(row->entry.uin);
  while (byUin_[at] != row) ++at;  // rows that share the Uin sit side by side
  std::memmove(byUin_ + at, byUin_ + at + 1, (count_ - at - 1) * sizeof *byUin_);
  --count_;
  Renumber(index);
  if (row->unplaced) --unplaced_;
  row->unplaced = false;
  return row;
}

void ContactRows::Forget() {
  count_ = 0;
  unplaced_ = 0;
}

void ContactRows::SetImage(int index, int image) {
  ContactRow* row = At(index);
  if (!row) return;
  const bool wasOffline = row->key.image == kImageOffline;
  row->key.image = image;
  // A row already marked is not counted again, so unplaced_ stays equal to the number of marked
  // rows.
  if (wasOffline != (image == kImageOffline) && !row->unplaced) {
    row->unplaced = true;
    ++unplaced_;
  }
}

int ContactRows::FindUin(uint32_t uin, int* matches) const {
  int first = -1, n = 0;
  // Rows sharing a Uin lie here in order of insertion, not of display, so the smallest index has
  // to be picked out.
  for (int at = UinLowerBound(uin); at < count_ && byUin_[at]->entry.uin == uin; ++at, ++n)
    if (first < 0 || byUin_[at]->index < first) first = byUin_[at]->index;
  if (matches) *matches = n;
  return first;
}

bool ContactRows::TakesUcs2(uint32_t uin) const {
  const int at = UinLowerBound(uin);
  return at < count_ && byUin_[at]->entry.uin == uin && byUin_[at]->takesUcs2;
}

int ContactRows::FindItemIds(const uint8_t itemIds[4]) const {
  for (int i = 0; i < count_; ++i)
    if (std::memcmp(order_[i]->entry.itemIds, itemIds, 4) == 0) return i;
  return -1;
}

bool ContactRows::Settle() {
  if (unplaced_ == 0) return false;
  // The placed rows close up at the front, still in order; the unplaced go aside, sorted
  // among themselves with their present order breaking ties.
  int placed = 0, loose = 0;
  // placed never gets ahead of i, so closing up in place overwrites no pointer still to be read.
  for (int i = 0; i < count_; ++i) {
    if (order_[i]->unplaced)
      spare_[loose++] = order_[i];
    else
      order_[placed++] = order_[i];
  }
  // The index fields still hold the places from before this pass. They are all different, so no
  // two rows tie and the unstable std::sort gives one definite order.
  std::sort(spare_, spare_ + loose, [](const ContactRow* a, const ContactRow* b) {
    const int c = CompareContactRows(a->key, b->key);
    return c != 0 ? c < 0 : a->index < b->index;
  });
  // Merge from the back; on equal rank the placed row stays in front.
  int i = placed - 1, j = loose - 1, k = count_ - 1;
  // k stays at i + j + 1, so no placed row is overwritten before it is moved. With B, D placed and
  // A, C loose, the writes from the back are D, C, B, A. Once the loose rows run out, the
  // remaining placed rows already stand right.
  while (j >= 0) {
    if (i >= 0 && CompareContactRows(order_[i]->key, spare_[j]->key) > 0)
      order_[k--] = order_[i--];
    else
      order_[k--] = spare_[j--];
  }
  bool moved = false;
  for (int n = 0; n < count_; ++n) {
    ContactRow* row = order_[n];
    // The old index has to be compared before the next line replaces it.
    moved |= row->index != n;
    row->index = n;
    row->unplaced = false;
  }
  unplaced_ = 0;
  return moved;
}
