// The records of the server-stored contact list as SNAC(13,06) carries them: a bounded reading
// of one record, and what a group record says about the groups' order.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"
#include "util/growable.h"

constexpr uint16_t kItemBuddy = 0x0000;
constexpr uint16_t kItemGroup = 0x0001;
// The master group: the group record of group id 0, whose members are the other groups.
constexpr uint16_t kMasterGroupId = 0x0000;
constexpr uint16_t kTlvNickname = 0x0131;
// A group's members, 16-bit ids in order: the groups' ids in the master group, the buddies'
// item ids in any other group.
constexpr uint16_t kTlvMembers = 0x00C8;

// One item record: views into the bytes it was read from, valid while they are.
struct RosterItem {
  const uint8_t* record = nullptr;  // the whole record, from its name length to its TLV block's end
  size_t recordSize = 0;
  const uint8_t* name = nullptr;
  uint16_t nameLength = 0;
  const uint8_t* ids = nullptr;  // group id then item id, 4 bytes in wire order
  uint16_t groupId = 0;
  uint16_t itemId = 0;
  uint16_t type = 0;
  FrameReader tlvs{nullptr, 0};  // the TLV block
};

// Reads the record at r's place and moves past it. False, with r failed, when the record runs
// past what r holds: nothing after it can be trusted.
bool ReadRosterItem(FrameReader& r, RosterItem* item);

// The value of the first TLV of `type` in a block; false when the block holds none before its
// end or before a TLV that runs past it.
bool FindItemTlv(FrameReader block, uint16_t type, FrameReader* value);

// A group record's name as the list shows it (cut to cap units with its terminator): decoded
// as the nicknames of the list are.
void ShownGroupName(const RosterItem& group, char16_t* out, size_t cap);

// The member ids a group record lists in its TLV 0x00C8, in order, added to `ids`. False when
// it has no such TLV (an odd last byte is no id). A master group's list gives the groups' order.
bool ReadMemberIds(const RosterItem& group, Growable<uint16_t, 32>& ids);
