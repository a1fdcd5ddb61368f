// Reading the server-stored list's item records, bounded by the bytes they came in.
#include "protocol/roster_items.h"

#include "util/received_wide.h"

// Reads one record of the stored list at a time into views over the received bytes, and looks up
// TLVs inside it through copies of its reader, so one block can be searched repeatedly. The reads
// run first and are checked once; the two ids are decoded only after that check has shown their
// four bytes to be there.
bool ReadRosterItem(FrameReader& r, RosterItem* item) {
  const size_t start = r.Offset();
  item->nameLength = r.Be16();
  item->name = r.Take(item->nameLength);
  item->ids = r.Take(4);
  item->type = r.Be16();
  const uint16_t blockLength = r.Be16();
  item->tlvs = r.Sub(blockLength);
  if (!r.Ok()) return false;
  item->groupId = GetBe16(item->ids);
  item->itemId = GetBe16(item->ids + 2);
  item->record = r.Data() + start;
  item->recordSize = r.Offset() - start;
  return true;
}

bool FindItemTlv(FrameReader block, uint16_t type, FrameReader* value) {
  while (block.Remaining() > 0) {
    const uint16_t t = block.Be16();
    FrameReader v = block.Sub(block.Be16());
    // Checked before the type, so a matching TLV cut off by the block's end counts as not found.
    if (!block.Ok()) return false;
    if (t == type) {
      *value = v;
      return true;
    }
  }
  return false;
}

bool ReadMemberIds(const RosterItem& group, Growable<uint16_t, 32>& ids) {
  FrameReader members(nullptr, 0);
  if (!FindItemTlv(group.tlvs, kTlvMembers, &members)) return false;
  // A 5-byte value gives two ids; a refused Add keeps those already added and still returns true.
  while (members.Remaining() >= 2)
    if (!ids.Add(members.Be16())) break;
  return true;
}

void ShownGroupName(const RosterItem& group, char16_t* out, size_t cap) {
  DecodeReceivedWide(kCharsetAscii, group.name, group.nameLength, out, cap);
}
