// The contact list as shown with the groups of the server-stored list: a header line per group
// ("Friends (3/5)": its name, its contacts not offline and all its contacts), and under each
// header the group's contacts in the list's own order (contact_order.h). Groups stand in the
// master group's order when it gives one, else as received; contacts whose group id names no
// group go under a header of their own, after the others. A group may be folded (its contacts
// not shown), offline contacts may be hidden, and without groups the lines are the plain list.
// Portable, so the window and the tests lay out the lines by the same rule.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/contact_order.h"
#include "util/growable.h"

// A group's name as shown (UTF-16), cut at 127 units.
constexpr size_t kGroupNameCapacity = 128;
// The header over the contacts whose group id names no group of the list (group id 0 among
// them: the master group holds groups, not contacts).
inline constexpr char16_t kOtherContactsName[] = u"Other contacts";

struct ContactGroup {
  uint16_t id;  // the group id (no meaning for the other contacts' header)
  char16_t name[kGroupNameCapacity];
  bool folded;
  int online;  // its contacts that are not offline, as counted by the last Layout
  int total;   // all its contacts, hidden ones included
};

// One line as shown: a group's header (contact null), or a contact with the index of the
// group it stands under (-1 when groups are not shown).
struct ListLine {
  ContactRow* contact;
  int group;
};

class GroupedList {
 public:
  GroupedList();
  GroupedList(const GroupedList&) = delete;
  GroupedList& operator=(const GroupedList&) = delete;

  // A group record of the roster: id and name as shown. A second record with the same id
  // renames the group; the master group (id 0) is no group of its own. False when there is no
  // memory for it.
  bool AddGroup(uint16_t id, const char16_t* name);
  // The groups' order, as the master group lists their ids (its TLV 0x00C8). Ids that name no
  // group are passed over, a repeated id counts where it first stands, and the groups it does
  // not list follow in the order received. False when there is no memory for it.
  bool SetGroupOrder(const uint16_t* ids, size_t count);
  // Forgets the groups and their order, for a new sign-on; which groups are folded is kept.
  void ClearGroups();

  void SetShowGroups(bool on) { showGroups_ = on; }
  void SetHideOffline(bool on) { hideOffline_ = on; }
  bool ShowGroups() const { return showGroups_; }
  bool HideOffline() const { return hideOffline_; }

  // The groups by index: 0 .. GroupCount() - 1 in the order received, then the other
  // contacts' header at index GroupCount().
  int GroupCount() const { return int(groups_.Count()); }
  const ContactGroup& Group(int index) const;
  int OtherContactsGroup() const { return GroupCount(); }
  // Folds or unfolds a group, remembered by its id (by itself for the other contacts) until
  // the program ends, across ClearGroups. The lines change at the next Layout.
  void SetFolded(int group, bool folded);

  // Lays out the lines from the rows in their display order, and counts every group. Runs in
  // time linear in rows and groups (a binary search per row). False, with no lines, when there
  // is no memory for them.
  bool Layout(const ContactRows& rows);
  int LineCount() const { return int(lines_.Count()); }
  const ListLine& Line(int index) const { return lines_[size_t(index)]; }

  // A header's text: "Friends (3/5)", cut to cap units with its terminator.
  void HeaderText(int group, char16_t* out, size_t cap) const;

 private:
  struct IdIndex {
    uint16_t id;
    int index;
  };
  ContactGroup* GroupAt(int index);
  int IndexOfId(uint16_t id) const;
  bool RememberedFolded(uint16_t id) const;
  bool Arrange();

  Growable<ContactGroup, 16> groups_;
  ContactGroup other_;
  Growable<uint16_t, 32> order_;  // the master group's list of ids
  Growable<IdIndex, 16> byId_;    // groups_ by id, for the rows' lookup
  Growable<int, 16> shown_;       // group indices in the order shown, the other contacts last
  Growable<uint16_t, 16> foldedIds_;
  bool arranged_ = false;  // byId_ and shown_ follow groups_ and order_
  bool showGroups_ = true;
  bool hideOffline_ = false;
  Growable<int, 256> rowGroup_;  // per row in display order: its group's index
  Growable<int, 16> start_;      // per group: where its contacts begin in byGroup_
  Growable<ContactRow*, 256> byGroup_;
  Growable<ListLine, 256> lines_;
};
