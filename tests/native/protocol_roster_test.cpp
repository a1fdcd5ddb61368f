// The server-stored list into rows, the group new contacts join, and presence pictures.
#include <gtest/gtest.h>

#include "tests/native/protocol_fakes.h"

namespace {

// One record of the server-stored list as the frames below carry it. In this file type 0x0001 is a
// group, 0x0000 a buddy and 0x0002 a permit record.
struct Item {
  std::string name;
  uint16_t groupId, itemId, type;
  // The raw TLV bytes of the record; RosterFrame puts their length in front, so a case gives the
  // TLVs alone.
  ByteVector tlvs;
};

// Builds SNAC(13,06) with a record count taken from the list itself, so count and records agree.
// Names have a 16-bit length here, unlike the one in presence frames, which ByteCounted writes.
ByteVector RosterFrame(const std::vector<Item>& items) {
  Bytes data;
  data.U8(0).Be16(uint16_t(items.size()));
  for (const auto& i : items)
    data.Be16(uint16_t(i.name.size()))
        .Text(i.name)
        .Be16(i.groupId)
        .Be16(i.itemId)
        .Be16(i.type)
        .Counted(i.tlvs);
  data.Be32(0x5F5E1000);  // modification time
  return Snac(0x0013, 0x0006, data);
}

// The bytes go in unconverted, so a case chooses the encoding itself: "J\xC3\xA9" is UTF-8,
// "Andr\xE9" is ANSI.
ByteVector Nickname(const std::string& s) { return Bytes().Tlv(0x0131, ByteVector(s.begin(), s.end())); }

// Both cases hold the same two records and differ only in order. Each group record overwrites the
// id before it, and the root counts as a group with id 0: group 5 then root ends at 00 00. The id
// is kept high byte first, so 0x0005 is {0x00, 0x05}.
TEST(Roster, TheLastGroupRecordGivesTheGroupIdRootIncluded) {
  const Item root{"", 0x0000, 0x0000, 0x0001, {}};
  const Item friends{"Friends", 0x0005, 0x0000, 0x0001, Hex("00 C8 00 02 00 01")};
  const struct {
    const char* name;
    std::vector<Item> items;
    uint8_t expected[2];
  } cases[] = {
      {"root then group 5", {root, friends}, {0x00, 0x05}},
      {"group 5 then root", {friends, root}, {0x00, 0x00}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    // Neither case expects 9, so a low byte of 0 in the second case must have been written by the
    // handler and cannot be a leftover.
    h.state.RosterGroupId[1] = 9;
    h.Dispatch(RosterFrame(c.items));
    EXPECT_EQ(h.state.RosterGroupId[0], c.expected[0]);
    EXPECT_EQ(h.state.RosterGroupId[1], c.expected[1]);
  }
}

// Nine records give six rows, as the two groups and the permit record add none. The nickname cases
// fix the fallback: without a nickname TLV, or with an empty one, the row shows the Uin; of two
// nicknames the last wins; bytes that are not UTF-8 are read as ANSI.
TEST(Roster, EachBuddyIsOneOfflineRowThenTheSignOnCompletes) {
  ProtocolHarness h;
  h.Dispatch(RosterFrame({
      {"", 0x0000, 0x0000, 0x0001, {}},
      {"11111", 0x0005, 0x1A2B, 0x0000, {}},
      {"22222", 0x0005, 0x0002, 0x0000, Bytes().Tlv(0x0066, {}).Raw(Nickname("Bob"))},
      {"Friends", 0x0005, 0x0000, 0x0001, {}},
      {"33333", 0x0005, 0x0003, 0x0000, Nickname("J\xC3\xA9r\xC3\xB4me")},
      {"44444", 0x0005, 0x0004, 0x0000, Nickname("")},
      {"45454", 0x0005, 0x0007, 0x0000, Nickname("Andr\xE9")},  // ANSI, as older clients store it
      {"55555", 0x0005, 0x0005, 0x0000, Bytes().Raw(Nickname("Old")).Raw(Nickname("New"))},
      {"66666", 0x0000, 0x0006, 0x0002, {}},  // a permit record
  }));
  // The order matters as well as the content: rows come in record order, and the sign-on is
  // reported only after the last of them, so the windows have the full list by then.
  EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"add 11111 11111", "add 22222 Bob",
                                                      "add 33333 J\u00E9r\u00F4me", "add 44444 44444",
                                                      "add 45454 Andr\u00E9", "add 55555 New", "signon 0"}));
  ASSERT_EQ(h.frontend.rows.size(), 6u);
  const FakeFrontend::Row& first = h.frontend.rows[0];
  // The row keeps the group id and then the item id, each high byte first: 0x0005 and 0x1A2B give
  // 00 05 1A 2B. The two differing bytes of 0x1A2B would show a swapped order.
  EXPECT_EQ(ByteVector(first.itemIds, first.itemIds + 4), Hex("00 05 1A 2B"));
  EXPECT_EQ(ByteVector(h.frontend.rows[1].itemIds, h.frontend.rows[1].itemIds + 4), Hex("00 05 00 02"));
  // The list says nothing about presence, so a row starts offline until a presence frame changes
  // it.
  for (const auto& row : h.frontend.rows) EXPECT_EQ(row.image, kImageOffline) << row.text;
}

// The TLV count is passed apart from the TLVs, so that a case can announce more or fewer than the
// frame holds.
ByteVector Online(const std::string& uin, const ByteVector& tlvs, uint16_t count) {
  return Snac(0x0003, 0x000B, Bytes().ByteCounted(uin).Be16(0).Be16(count).Raw(tlvs));
}
// The status TLV has four bytes, the flags word and then the status word; only the second decides
// the picture.
ByteVector Status(uint16_t flags, uint16_t status) {
  return Bytes().Tlv(0x0006, Bytes().Be16(flags).Be16(status));
}

// The list holds Bob (22222) and the log is empty: what a presence frame does comes next.
void ListBob(ProtocolHarness& h) {
  // The row is put in directly and not by a roster frame, because a roster frame would complete
  // the sign-on and send its frames, and the tests below expect an empty sink.
  h.frontend.OnRosterContact(u"Bob", 22222, Hex("00 05 00 02").data());
  h.frontend.log.clear();
}

// The status word is read by its bits, with any flags word in front of it.
TEST(Presence, EveryStatusOfAnOnlineContactShowsItOnline) {
  // The bits have a rank. 0x0004 gives "not available" whatever else is set; failing that, any of
  // 0x0001, 0x0002 and 0x0010 gives "away"; the rest, such as 0x0020 and 0x0100, leave the contact
  // online. So 0x0105 holds 0x0100, 0x0004 and 0x0001 and shows as not available, while 0x0111
  // lacks 0x0004 and shows as away.
  const struct {
    const char* name;
    uint16_t flags, status;
    int image;
  } words[] = {
      {"online", 0x0000, 0x0000, kImageOnline},
      {"away", 0x1000, 0x0001, kImageAway},
      {"do not disturb alone", 0x0000, 0x0002, kImageAway},
      {"not available", 0x0000, 0x0005, kImageNotAvailable},
      {"not available bit alone", 0x0000, 0x0004, kImageNotAvailable},
      {"occupied", 0x0000, 0x0011, kImageAway},
      {"occupied bit alone", 0x0000, 0x0010, kImageAway},
      {"do not disturb", 0x0000, 0x0013, kImageAway},
      {"free for chat", 0x0000, 0x0020, kImageOnline},
      {"invisible", 0x0000, 0x0100, kImageOnline},
      {"invisible and away", 0x0000, 0x0101, kImageAway},
      {"invisible and occupied", 0x0000, 0x0111, kImageAway},
      {"invisible and not available", 0x1000, 0x0105, kImageNotAvailable},
      {"free for chat with web-aware and birthday flags", 0x0009, 0x0020, kImageOnline},
      {"occupied with direct-connection flags", 0x3000, 0x0011, kImageAway},
      {"every bit", 0xFFFF, 0xFFFF, kImageNotAvailable},
  };
  for (const auto& w : words) {
    SCOPED_TRACE(w.name);
    ProtocolHarness h;
    ListBob(h);
    h.Dispatch(Online("22222", Status(w.flags, w.status), 1));
    EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"image 22222 " + std::to_string(w.image)}));
    EXPECT_EQ(h.frontend.rows[0].image, w.image);
    // Presence is only shown; the client sends nothing in return.
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

// A missing status and an unreadable one are different things. If the counted TLVs can be walked
// and none is a status, the contact is online. If the walk fails before a status is found, or the
// status is shorter than its four bytes, the frame is dropped. The count bounds the walk: a status
// in second place under a count of 1 is not seen.
TEST(Presence, UserInformationWithoutAStatusIsOnlineAndABrokenOneIsDropped) {
  const ByteVector userClass = Bytes().Tlv(0x0001, Hex("00 50"));
  const ByteVector onlineSince = Bytes().Tlv(0x0003, Hex("3B 9A CA 00"));
  const struct {
    const char* name;
    ByteVector frame;
    int image;  // -1: nothing changes, the list is not re-sorted
  } cases[] = {
      {"status after other TLVs",
       Online("22222", Bytes().Raw(userClass).Raw(onlineSince).Raw(Status(0, 0x0005)), 3),
       kImageNotAvailable},
      {"no status TLV", Online("22222", Bytes().Raw(userClass).Raw(onlineSince), 2), kImageOnline},
      {"no TLVs at all", Online("22222", {}, 0), kImageOnline},
      {"status TLV beyond the count", Online("22222", Bytes().Raw(userClass).Raw(Status(0, 0x0005)), 1),
       kImageOnline},
      {"status TLV too short", Online("22222", Bytes().Tlv(0x0006, Hex("00 00")), 1), -1},
      {"TLV count but no TLVs", Online("22222", {}, 2), -1},
      {"TLV running past the frame", Online("22222", Hex("00 01 00 09 00"), 1), -1},
      {"no TLV count", Snac(0x0003, 0x000B, Bytes().ByteCounted("22222").Be16(0)), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    ListBob(h);
    h.Dispatch(c.frame);
    // The empty log shows that the front end was not called at all, and the row keeps the offline
    // picture it was listed with.
    if (c.image < 0) {
      EXPECT_TRUE(h.frontend.log.empty());
      EXPECT_EQ(h.frontend.rows[0].image, kImageOffline);
    } else {
      EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"image 22222 " + std::to_string(c.image)}));
      EXPECT_EQ(h.frontend.rows[0].image, c.image);
    }
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

// The capability list (TLV 0x000D) and the status (TLV 0x0006) may stand in either order among
// the user information: both are read, and the contact takes UCS-2 only when its list holds the
// UTF-8-messages value. Going offline takes it away.
TEST(Presence, TheCapabilityListIsReadWhereverItStands) {
  // The two values differ only in their fourth byte, 4E against 49, so a comparison of less than
  // the whole value could take one for the other.
  const ByteVector utf8 = Hex("09 46 13 4E 4C 7F 11 D1 82 22 44 45 53 54 00 00");
  const ByteVector relay = Hex("09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00");
  const ByteVector away = Status(0, 0x0001);
  const ByteVector userClass = Bytes().Tlv(0x0001, Hex("00 50"));
  const struct {
    const char* name;
    ByteVector frame;
    // The expected log line: 3 is the away picture and 1 the online one, and "ucs2" follows when
    // the contact takes UCS-2 texts.
    std::string line;
  } cases[] = {
      {"capabilities after the status", Online("22222", Bytes().Raw(away).Tlv(0x000D, utf8), 2),
       "image 22222 3 ucs2"},
      {"capabilities before the status",
       Online("22222", Bytes().Tlv(0x000D, Bytes().Raw(relay).Raw(utf8)).Raw(away), 2), "image 22222 3 ucs2"},
      {"capabilities between other TLVs",
       Online("22222", Bytes().Raw(userClass).Tlv(0x000D, utf8).Raw(userClass).Raw(away), 4),
       "image 22222 3 ucs2"},
      {"capabilities without the UTF-8 value", Online("22222", Bytes().Tlv(0x000D, relay).Raw(away), 2),
       "image 22222 3"},
      {"no capability list", Online("22222", away, 1), "image 22222 3"},
      {"a list with a tail that is no value",
       Online("22222", Bytes().Raw(away).Tlv(0x000D, Bytes().Raw(utf8).U8(7)), 2), "image 22222 3 ucs2"},
      {"the value cut short",
       Online("22222", Bytes().Raw(away).Tlv(0x000D, ByteVector(utf8.begin(), utf8.end() - 1)), 2),
       "image 22222 3"},
      {"capabilities beyond the count", Online("22222", Bytes().Raw(away).Tlv(0x000D, utf8), 1),
       "image 22222 3"},
      {"capabilities and no status", Online("22222", Bytes().Tlv(0x000D, utf8), 1), "image 22222 1 ucs2"},
      {"a TLV running past the frame after the status",
       Online("22222", Bytes().Raw(away).Raw(Hex("00 0D 00 10 09")), 2), "image 22222 3"},
  };
  // The list is read in whole values of 16 bytes: in 32 bytes the second value is found, a 17th
  // byte is ignored, and 15 bytes hold no value. In the last case the TLV claims 16 bytes and has
  // one, yet the status read before it still counts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    ListBob(h);
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, (std::vector<std::string>{c.line}));
  }
  // A fresh harness for the way back: the contact first comes online with the capability, as
  // otherwise the flag would have nothing to lose.
  ProtocolHarness h;
  ListBob(h);
  h.Dispatch(Online("22222", Bytes().Raw(away).Tlv(0x000D, utf8), 2));
  EXPECT_TRUE(h.frontend.rows[0].takesUcs2);
  h.Dispatch(Snac(0x0003, 0x000C, Bytes().ByteCounted("22222").Be16(0).Be16(0)));
  EXPECT_FALSE(h.frontend.rows[0].takesUcs2);
}

// Presence for a name that is not a Uin changes nobody's picture, and a buddy record named
// so gives no row: there is no conversation to hold with it here.
TEST(Presence, NamesThatAreNotUinsTouchNoRow) {
  // Several names contain Bob's number, so a lenient parse could reach his row. 4294967296 is 2 to
  // the 32nd and would wrap to 0.
  for (const char* name : {"22222x", "x22222", "", "-22222", "4294967296"}) {
    SCOPED_TRACE(name);
    ProtocolHarness h;
    ListBob(h);
    h.Dispatch(Online(name, Status(0, 0x0001), 1));
    h.Dispatch(Snac(0x0003, 0x000C, Bytes().ByteCounted(name).Be16(0).Be16(0)));
    // The roster frame comes last and still completes the sign-on, so "signon 0" is the one line
    // expected: a bad name costs its own record, not the list.
    h.Dispatch(RosterFrame({{name, 0x0005, 0x0009, 0x0000, {}}}));
    EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"signon 0"}));
  }
}

// The row is added without ListBob because the log is compared from its first line, the "add"
// included.
TEST(Presence, OfflineSetsTheOfflinePictureAndAnUnknownUinChangesNoRow) {
  ProtocolHarness h;
  h.frontend.OnRosterContact(u"Bob", 22222, Hex("00 05 00 02").data());
  // Set to away first, so that the unknown Uin can be seen to leave it alone and the offline frame
  // to change it.
  h.frontend.rows[0].image = kImageAway;
  h.Dispatch(Snac(0x0003, 0x000C, Bytes().ByteCounted("99999").Be16(0).Be16(0)));
  EXPECT_EQ(h.frontend.rows[0].image, kImageAway);
  h.Dispatch(Snac(0x0003, 0x000C, Bytes().ByteCounted("22222").Be16(0).Be16(0)));
  EXPECT_EQ(h.frontend.rows[0].image, kImageOffline);
  // Re-sorted in both cases.
  EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"add 22222 Bob", "image 99999 2", "image 22222 2"}));
}

}  // namespace
