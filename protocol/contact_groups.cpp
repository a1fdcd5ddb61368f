// The lines of the contact list with its groups.
#include "protocol/contact_groups.h"

#include <algorithm>

#include "protocol/roster_items.h"
#include "util/text.h"
#include "util/unicode.h"

namespace {

// Starts from an empty text because AppendWide adds at the position held in used; a longer name is
// cut to fit the array.
void CopyName(char16_t (&name)[kGroupNameCapacity], const char16_t* text) {
  size_t used = 0;
  name[0] = 0;
  AppendWide(name, kGroupNameCapacity, &used, text);
}

uint16_t GroupIdOf(const ContactRow& row) { return GetBe16(row.entry.itemIds); }

}  // namespace

// Value-initialized, so the other contacts start unfolded with zero counts even before the first
// Layout.
GroupedList::GroupedList() : other_{} { CopyName(other_.name, kOtherContactsName); }

// An index outside the groups, negative or past the end, gives the other contacts' header instead
// of reading beyond groups_.
const ContactGroup& GroupedList::Group(int index) const {
  return index >= 0 && index < GroupCount() ? groups_[size_t(index)] : other_;
}

ContactGroup* GroupedList::GroupAt(int index) {
  return index >= 0 && index < GroupCount() ? &groups_[size_t(index)] : &other_;
}

bool GroupedList::RememberedFolded(uint16_t id) const {
  for (size_t i = 0; i < foldedIds_.Count(); ++i)
    if (foldedIds_[i] == id) return true;
  return false;
}

bool GroupedList::AddGroup(uint16_t id, const char16_t* name) {
  if (id == kMasterGroupId) return true;
  for (size_t i = 0; i < groups_.Count(); ++i) {
    // A rename leaves the id, index and fold state alone, so byId_ and shown_ still hold and
    // arranged_ can stay set.
    if (groups_[i].id == id) {
      CopyName(groups_[i].name, name);
      return true;
    }
  }
  ContactGroup group{};
  group.id = id;
  CopyName(group.name, name);
  // ClearGroups drops the group but not its remembered id, so a group folded before a new sign-on
  // comes back folded.
  group.folded = RememberedFolded(id);
  if (!groups_.Add(group)) return false;
  arranged_ = false;
  return true;
}

bool GroupedList::SetGroupOrder(const uint16_t* ids, size_t count) {
  order_.Clear();
  arranged_ = false;
  return order_.Append(ids, count);
}

void GroupedList::ClearGroups() {
  groups_.Clear();
  order_.Clear();
  arranged_ = false;
}

void GroupedList::SetFolded(int group, bool folded) {
  ContactGroup* g = GroupAt(group);
  g->folded = folded;
  // other_ outlives ClearGroups, so its own flag is memory enough and no id is stored for it.
  if (g == &other_) return;
  for (size_t i = 0; i < foldedIds_.Count(); ++i) {
    if (foldedIds_[i] != g->id) continue;
    if (!folded) {  // the last id takes the freed place
      foldedIds_[i] = foldedIds_[foldedIds_.Count() - 1];
      foldedIds_.Resize(foldedIds_.Count() - 1);
    }
    return;
  }
  if (folded) foldedIds_.Add(g->id);  // without memory it stays folded until the next sign-on only
}

// Needs byId_ sorted and in step with groups_, so it may run only once Arrange has sorted it.
int GroupedList::IndexOfId(uint16_t id) const {
  const IdIndex* begin = byId_.Items();
  const IdIndex* end = begin + byId_.Count();
  const IdIndex* at = std::lower_bound(begin, end, id, [](const IdIndex& e, uint16_t v) { return e.id < v; });
  return at != end && at->id == id ? at->index : OtherContactsGroup();
}

// The lookup by id and the order shown, after the groups or their order changed.
bool GroupedList::Arrange() {
  const size_t n = groups_.Count();
  // Room for every group and the other contacts' header, reserved before the Adds below. On
  // failure arranged_ stays false and the next Layout tries again.
  if (!byId_.Resize(n) || !shown_.Reserve(n + 1)) return false;
  shown_.Clear();
  for (size_t i = 0; i < n; ++i) byId_[i] = {groups_[i].id, int(i)};
  std::sort(byId_.Items(), byId_.Items() + n, [](const IdIndex& a, const IdIndex& b) { return a.id < b.id; });
  // Ids are unique (AddGroup renames a group met again), so each group is placed once: by the
  // master group's list, then the rest as received. `placed` borrows the start_ array.
  if (!start_.Resize(n + 1)) return false;
  int* placed = start_.Items();
  std::fill(placed, placed + n, 0);
  // Groups received as 5, 9, 7 with the order 7, 7, 3 are shown as indices 2, 0, 1, then 3 for the
  // other contacts.
  for (size_t k = 0; k < order_.Count(); ++k) {
    const int index = IndexOfId(order_[k]);
    if (index == OtherContactsGroup() || placed[index]) continue;
    placed[index] = 1;
    shown_.Add(index);
  }
  for (size_t i = 0; i < n; ++i)
    if (!placed[i]) shown_.Add(int(i));
  shown_.Add(OtherContactsGroup());
  arranged_ = true;
  return true;
}

bool GroupedList::Layout(const ContactRows& rows) {
  lines_.Clear();
  const int count = rows.Count();
  if (!showGroups_) {
    if (!lines_.Reserve(size_t(count))) return false;
    for (int i = 0; i < count; ++i) {
      ContactRow* row = rows.At(i);
      if (!hideOffline_ || row->key.image != kImageOffline) lines_.Add({row, -1});
    }
    return true;
  }
  // Has to come before start_ is filled below, since Arrange uses that array as scratch.
  if (!arranged_ && !Arrange()) return false;
  const int groups = GroupCount() + 1;  // the other contacts' header last
  // The most lines there can be: one per contact and one per header.
  if (!rowGroup_.Resize(size_t(count)) || !start_.Resize(size_t(groups) + 1) ||
      !byGroup_.Resize(size_t(count)) || !lines_.Reserve(size_t(count + groups)))
    return false;
  for (int g = 0; g < groups; ++g) GroupAt(g)->online = GroupAt(g)->total = 0;
  for (int i = 0; i < count; ++i) {
    const ContactRow* row = rows.At(i);
    const int g = IndexOfId(GroupIdOf(*row));
    rowGroup_[size_t(i)] = g;
    ContactGroup* group = GroupAt(g);
    // Counted before folding and hiding are looked at, so a header's numbers don't depend on what
    // is shown under it.
    ++group->total;
    if (row->key.image != kImageOffline) ++group->online;
  }
  // Each group's contacts side by side, still in display order: a counting sort by group.
  int at = 0;
  // Totals of 2, 0 and 3 give starts 0, 2 and 2; placing the rows then moves them to 2, 2 and 5.
  for (int g = 0; g < groups; ++g) {
    start_[size_t(g)] = at;
    at += GroupAt(g)->total;
  }
  start_[size_t(groups)] = at;
  for (int i = 0; i < count; ++i) byGroup_[size_t(start_[size_t(rowGroup_[size_t(i)])]++)] = rows.At(i);
  // start_[g] now stands where group g + 1 begins.
  for (size_t k = 0; k < shown_.Count(); ++k) {
    const int g = shown_[k];
    const ContactGroup& group = *GroupAt(g);
    // Only this header is dropped when empty; a real group without contacts still shows as (0/0).
    if (g == OtherContactsGroup() && group.total == 0) continue;  // a header of no one
    lines_.Add({nullptr, g});
    if (group.folded) continue;
    // Placing moved start_[g] on by the group's total, so its contacts begin that far back: 5 - 3
    // = 2 for the third group above.
    for (int j = start_[size_t(g)] - group.total; j < start_[size_t(g)]; ++j) {
      ContactRow* row = byGroup_[size_t(j)];
      if (!hideOffline_ || row->key.image != kImageOffline) lines_.Add({row, g});
    }
  }
  return true;
}

// The name goes in first, so when cap is short the counts at the end are what is lost.
void GroupedList::HeaderText(int group, char16_t* out, size_t cap) const {
  if (cap == 0) return;
  const ContactGroup& g = Group(group);
  char online[kDecimalTextSize], total[kDecimalTextSize];
  FormatDecimal(uint32_t(g.online), online);
  FormatDecimal(uint32_t(g.total), total);
  size_t used = 0;
  out[0] = 0;
  AppendWide(out, cap, &used, g.name);
  const char* parts[] = {" (", online, "/", total, ")"};
  for (const char* part : parts) AppendAscii(out, cap, &used, part);
}
