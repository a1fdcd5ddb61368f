// The order of the contact list: contacts who are not offline first, then the offline ones,
// each block in text order. Portable, so tests and fakes order rows exactly as the window does;
// also the rows kept in that order, which the window's list control mirrors.
#pragma once
#include <cstdint>

#include "protocol/frontend.h"

// What the ordering looks at in a row: at most the first 31 UTF-16 units of its text, and its
// picture (a ContactImage).
struct ContactSortKey {
  char16_t text[32];
  int image;
};

// Fills `key` from a row's full text and picture.
void MakeContactSortKey(const char16_t* text, int image, ContactSortKey* key);

// Negative when row A goes before row B, positive when after, 0 when they are of equal rank.
// The texts compare by CompareWideTexts (util/unicode.h).
int CompareContactRows(const ContactSortKey& a, const ContactSortKey& b);
int CompareContactRows(const char16_t* textA, int imageA, const char16_t* textB, int imageB);

// The record a contact-list row owns. Besides the contact's identity it keeps what the
// ordering compares and where the row stands, so neither a comparison nor a lookup by Uin has
// to ask the control for anything.
struct ContactRow {
  ContactEntry entry;  // first: the row's item data is its ContactEntry too
  ContactSortKey key;
  // The contact's client announced the UTF-8-messages capability with its last presence: it
  // reads texts sent as UCS-2. False until a presence says so, and for a contact gone offline.
  bool takesUcs2;
  int index;      // place in display order
  bool unplaced;  // added, or gone to or from offline, since the order was last settled
};

// The rows in display order, with a lookup by Uin. The rows belong to the caller; this keeps
// pointers to them.
class ContactRows {
 public:
  ContactRows() = default;
  ~ContactRows();
  ContactRows(const ContactRows&) = delete;
  ContactRows& operator=(const ContactRows&) = delete;

  int Count() const { return count_; }
  // The row at `index` in display order, or null.
  ContactRow* At(int index) const { return index >= 0 && index < count_ ? order_[index] : nullptr; }
  // Makes room for `count` rows in all; false when there is none (nothing changes then).
  bool Reserve(int count);
  // Puts `row` at `index` (clamped to the rows there are), to be placed by the next Settle.
  // false when there is no room for it (after a successful Reserve there is).
  bool Insert(ContactRow* row, int index);
  // Takes the row at `index` out and returns it; null when there is none.
  ContactRow* Remove(int index);
  // Lets go of every row without touching them.
  void Forget();

  // Changes the row's picture. Only a change to or from offline can change its place: to the
  // rule, online, away and not available are alike.
  void SetImage(int index, int image);
  // Whether the first row holding `uin` reads UCS-2 texts; false when no row holds it.
  bool TakesUcs2(uint32_t uin) const;
  // The first row in display order holding `uin`, or -1; `matches` (may be null) gets how
  // many rows hold it.
  int FindUin(uint32_t uin, int* matches) const;
  // Calls visit(index) for every row holding `uin`. A picture may change on the way; nothing
  // may be added or removed.
  template <class Visit>
  void ForEachRowOfUin(uint32_t uin, Visit&& visit) const {
    for (int at = UinLowerBound(uin); at < count_ && byUin_[at]->entry.uin == uin; ++at)
      visit(byUin_[at]->index);
  }
  // The first row in display order holding all four bytes, or -1.
  int FindItemIds(const uint8_t itemIds[4]) const;

  // True when every row stands where the rule puts it.
  bool Settled() const { return unplaced_ == 0; }
  // Puts the unplaced rows where the rule puts them. The others keep their order, and an
  // unplaced row goes after the rows of equal rank among them, so a plain sort by
  // CompareContactRows gives the same order up to rows of equal rank. Returns whether any
  // row changed its index.
  bool Settle();

 private:
  void Renumber(int from);
  int UinLowerBound(uint32_t uin) const;

  ContactRow** order_ = nullptr;  // display order
  ContactRow** byUin_ = nullptr;  // ordered by Uin
  ContactRow** spare_ = nullptr;  // room for Settle
  int count_ = 0;
  int capacity_ = 0;
  int unplaced_ = 0;
};
