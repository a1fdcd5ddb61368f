// The server-stored list's records read one by one within their frame: a buddy's group id and
// TLV block, a group's name and the master group's order of the groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/roster_items.h"
#include "tests/native/protocol_fakes.h"

namespace {

// Builds stored-list records field by field and reads them back through a FrameReader set on the
// bare records, without a frame header. ReadRosterItem takes one record per call and moves the
// reader on to the next. The item it fills is what ShownGroupName and ReadMemberIds work on, so
// they are called after a read that succeeded. Cut records and broken TLV blocks check that
// lengths are held against the bytes really there.
ByteVector Record(const std::string& name, uint16_t group, uint16_t item, uint16_t type,
                  const ByteVector& tlvs) {
  return Bytes().Be16(uint16_t(name.size())).Text(name).Be16(group).Be16(item).Be16(type).Counted(tlvs);
}

TEST(RosterItems, EachRecordWithItsIdsTypeAndBlockAndTheWholeRecord) {
  const ByteVector tlvs = Bytes().Tlv(0x0066, {}).Tlv(0x0131, {'B', 'o', 'b'});
  const ByteVector buddy = Record("10004", 0x0001, 0x0103, 0x0000, tlvs);
  const ByteVector group = Record("Friends", 0x0001, 0x0000, 0x0001, Bytes().Tlv(0x00C8, Hex("01 03")));
  const ByteVector bytes = Bytes().Raw(buddy).Raw(group);
  FrameReader r(bytes.data(), bytes.size());
  RosterItem item;
  ASSERT_TRUE(ReadRosterItem(r, &item));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.name), item.nameLength), "10004");
  EXPECT_EQ(item.groupId, 0x0001);
  EXPECT_EQ(item.itemId, 0x0103);
  EXPECT_EQ(item.type, kItemBuddy);
  // `ids` gives the group id and the item id as the four bytes they came in, big-endian, beside
  // the decoded numbers above.
  EXPECT_EQ(ByteVector(item.ids, item.ids + 4), Hex("00 01 01 03"));
  EXPECT_EQ(ByteVector(item.tlvs.Data(), item.tlvs.Data() + item.tlvs.Size()), tlvs);
  // The record runs from the name's length to the end of the TLV block and stops where the group's
  // record begins.
  EXPECT_EQ(ByteVector(item.record, item.record + item.recordSize), buddy);
  ASSERT_TRUE(ReadRosterItem(r, &item));
  EXPECT_EQ(item.type, kItemGroup);
  // Room for six units means five letters and the ending zero, so "Friends" becomes "Frien".
  char16_t name[6];
  ShownGroupName(item, name, 6);
  EXPECT_EQ(std::u16string(name), u"Frien") << "cut at its buffer";
  EXPECT_EQ(r.Remaining(), 0u);
  EXPECT_FALSE(ReadRosterItem(r, &item)) << "nothing left";
}

TEST(RosterItems, ARecordRunningPastItsBytesIsNotRead) {
  const ByteVector whole = Record("10004", 1, 2, 0, Bytes().Tlv(0x0131, {'B'}));
  // The record is 2 + 5 + 6 + 2 + 5 = 20 bytes, so the cuts from 0 to 19 fall in each of its
  // fields, the lengths included.
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    const ByteVector part(whole.begin(), whole.begin() + cut);
    FrameReader r(part.data(), part.size());
    RosterItem item;
    EXPECT_FALSE(ReadRosterItem(r, &item));
    // This holds for cut 0 as well: asking for a record when no bytes are left also fails the
    // reader. A caller that must tell the list's end from a cut record has to look at Remaining()
    // before it reads.
    EXPECT_FALSE(r.Ok());
  }
}

TEST(RosterItems, TheMasterGroupsOrderOfGroupIds) {
  const struct {
    const char* what;
    ByteVector tlvs;
    bool found;
    std::vector<uint16_t> ids;
  } cases[] = {
      {"three groups", Bytes().Tlv(0x00C8, Hex("00 03 00 01 00 02")), true, {3, 1, 2}},
      {"after another TLV", Bytes().Tlv(0x00C9, Hex("00 07")).Tlv(0x00C8, Hex("00 05")), true, {5}},
      {"an empty list", Bytes().Tlv(0x00C8, {}), true, {}},
      {"an odd last byte is no id", Bytes().Tlv(0x00C8, Hex("00 04 00")), true, {4}},
      {"no list", Bytes().Tlv(0x00C9, Hex("00 07")), false, {}},
      {"a TLV running past the block ends the search", Hex("00 C9 00 09 00 00 00 C8 00 02 00 01"), false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const ByteVector bytes = Record("", 0, 0, kItemGroup, c.tlvs);
    FrameReader r(bytes.data(), bytes.size());
    RosterItem master;
    // The record itself reads well even when a TLV inside is broken, because the block's own
    // length is right. In the last case the first TLV claims 9 bytes and 8 follow, so the 00 C8
    // among them must not be taken for a list.
    ASSERT_TRUE(ReadRosterItem(r, &master));
    Growable<uint16_t, 32> ids;
    // The result tells a list without ids, true, from a block without a list, false; `ids` is
    // empty in both.
    EXPECT_EQ(ReadMemberIds(master, ids), c.found);
    EXPECT_EQ(std::vector<uint16_t>(ids.Items(), ids.Items() + ids.Count()), c.ids);
  }
}

}  // namespace
