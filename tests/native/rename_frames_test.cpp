// Renaming a contact: SNAC(13,09) carries its item back as received but for the nickname, inside
// the edit's brackets; SNAC(13,0E) answers with a status word per item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/item_edit_frames.h"
#include "protocol/templates.h"
#include "tests/native/protocol_fakes.h"

namespace {

// The buddy 10004 in group 1, item 0x0103.
const char kHead[] = "00 05 31 30 30 30 34  00 01 01 03  00 00";
// The block's 16-bit length is counted from `tlvs` and goes in front of them: 4 + 10 + 8 bytes of
// TLVs give 00 16. Records whose nicknames differ in length therefore differ in this word too.
ByteVector Record(const ByteVector& tlvs) { return Bytes().Raw(Hex(kHead)).Counted(tlvs); }
// SNAC(13,09), request id 0x00060009, holding a record.
ByteVector Frame(const ByteVector& record) {
  // The length word counts the 10-byte SNAC header and the record, but not the 6 bytes up to and
  // including itself: a 37-byte record gives 47, 00 2F.
  return Bytes()
      .Raw(Hex("2A 02 00 00"))
      .Be16(uint16_t(10 + record.size()))
      .Raw(Hex("00 13 00 09 00 00 00 06 00 09"))
      .Raw(record);
}
// The buffer holds exactly `capacity` bytes, so the room told to the builder is the room there is.
// The result is cut to the size the builder returns, so a refusal, size 0, comes out as an empty
// vector.
ByteVector Built(const ByteVector& record, const char* nickname, size_t capacity = 2048) {
  std::vector<uint8_t> out(capacity);
  const size_t size = BuildRenameItemFrame(out.data(), capacity, record.data(), record.size(), nickname);
  out.resize(size);
  return out;
}

const char kAwaiting[] = "00 66 00 00";
// Type 0x0131, length 3, then the letters. The nickname has to be found by this type, as its place
// among the other TLVs varies from case to case.
const char kBob[] = "01 31 00 03 42 6F 62";
const char kRobert[] = "01 31 00 06 52 6F 62 65 72 74";
const char kComment[] = "01 3C 00 04 6E 6F 74 65";  // "note"
// An empty nickname keeps its TLV, with length 0; it is not left out of the block.
const char kEmpty[] = "01 31 00 00";

TEST(Rename, TheNicknameChangesAndEveryOtherTlvGoesBackByteForByte) {
  const struct {
    const char* what;
    ByteVector received, sent;
    const char* nickname;
  } cases[] = {
      {"in its place between the others", Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kBob)).Raw(Hex(kComment)),
       Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kRobert)).Raw(Hex(kComment)), "Robert"},
      {"first", Bytes().Raw(Hex(kBob)).Raw(Hex(kComment)), Bytes().Raw(Hex(kRobert)).Raw(Hex(kComment)),
       "Robert"},
      {"none before: after the others", Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kComment)),
       Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kComment)).Raw(Hex(kRobert)), "Robert"},
      {"an empty block", {}, Hex(kRobert), "Robert"},
      {"two before: one stored, where the first stood",
       Bytes().Raw(Hex(kBob)).Raw(Hex(kComment)).Raw(Hex(kBob)), Bytes().Raw(Hex(kRobert)).Raw(Hex(kComment)),
       "Robert"},
      {"an empty name", Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kBob)),
       Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kEmpty)), ""},
      {"bytes as given", Hex(kBob), Hex("01 31 00 04 4A C3 A9 6F"), "J\xC3\xA9o"},
  };
  // Both sides get the same head from Record, so a changed id or type would show as well. With two
  // nicknames before, the block shrinks from 7 + 8 + 7 = 22 bytes to 10 + 8 = 18, and its length
  // word has to follow.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(HexOf(Built(Record(c.received), c.nickname)), HexOf(Frame(Record(c.sent))));
  }
}

// The expected bytes are written out instead of coming from Record and Frame, so a mistake in
// those helpers cannot cancel itself out here.
TEST(Rename, TheWholeFrameOfOneCase) {
  const ByteVector record = Record(Bytes().Raw(Hex(kAwaiting)).Raw(Hex(kBob)).Raw(Hex(kComment)));
  EXPECT_EQ(HexOf(Built(record, "Robert")),
            "2A 02 00 00 00 2F 00 13 00 09 00 00 00 06 00 09 00 05 31 30 30 30 34 00 01 01 03 00 00 00 16 "
            "00 66 00 00 01 31 00 06 52 6F 62 65 72 74 01 3C 00 04 6E 6F 74 65");
}

TEST(Rename, NothingIsBuiltFromABrokenRecordOrIntoTooLittleRoom) {
  const ByteVector sound = Record(Bytes().Raw(Hex(kBob)).Raw(Hex(kComment)));
  // 6 is the length of "Robert" without its ending zero.
  const size_t room = RenameItemFrameRoom(sound.size(), 6);
  EXPECT_FALSE(Built(sound, "Robert", room).empty()) << "the room the helper gives is enough";
  const struct {
    const char* what;
    ByteVector record;
    size_t capacity;
  } cases[] = {
      {"a TLV running past its block", Record(Hex("01 3C 00 09 6E 6F 74 65")), 2048},
      {"a block running past the record", Bytes().Raw(Hex(kHead)).Be16(20).Raw(Hex(kBob)), 2048},
      {"bytes after the record", Bytes().Raw(sound).U8(0), 2048},
      {"a cut head", Hex("00 05 31 30"), 2048},
      {"no room for the frame", sound,
       Frame(Record(Bytes().Raw(Hex(kRobert)).Raw(Hex(kComment)))).size() - 1},
  };
  // The first four records each have a length that disagrees with the bytes there. The last record
  // is sound, but its frame takes 16 + 33 = 49 bytes and gets room for 48.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_TRUE(Built(c.record, "Robert", c.capacity).empty());
  }
  const std::string huge(0x10000, 'x');
  // 0x10000 is one more than a 16-bit length can say. The buffer has room for twice that, so the
  // refusal has to come from the length and not from the capacity.
  EXPECT_TRUE(Built(sound, huge.c_str(), 0x20000).empty()) << "a name past a TLV's 16-bit length";
}

TEST(Rename, SentBetweenTheEditsStartAndEnd) {
  RecordingSink sink;
  const ByteVector record = Record(Bytes().Raw(Hex(kBob)));
  ASSERT_TRUE(SendRenameItem(sink, record.data(), record.size(), "Robert"));
  const std::vector<ByteVector> want = {ByteVector(std::begin(kEditBeginFrame), std::end(kEditBeginFrame)),
                                        Frame(Record(Hex(kRobert))),
                                        ByteVector(std::begin(kEditEndFrame), std::end(kEditEndFrame))};
  // Frame leaves the sequence number at 00 00, so the numbering is checked apart from the bytes.
  EXPECT_EQ(sink.Unsequenced(), want);
  EXPECT_TRUE(sink.Successive());

  RecordingSink none;
  // The TLV claims 9 bytes and none follow. This must be found before the opening frame goes out,
  // or an edit would be begun with nothing to put in it.
  const ByteVector broken = Record(Hex("01 31 00 09"));
  EXPECT_FALSE(SendRenameItem(none, broken.data(), broken.size(), "Robert"));
  EXPECT_TRUE(none.frames.empty()) << "no edit opened for nothing";
}

TEST(EditAck, AStatusWordPerItemAndTheAnsweredRequest) {
  // With the flag 0x8000 a block led by its own length stands before the status words: 00 02 AA BB
  // is skipped and 00 0A is the first code. If that length runs past the frame, the whole answer
  // is refused.
  const struct {
    const char* what;
    ByteVector frame;
    bool read;
    uint32_t requestId;
    std::vector<uint16_t> codes;
  } cases[] = {
      {"done", Snac(0x13, 0x0E, Hex("00 00"), 0, kRenameRequestId), true, kRenameRequestId, {kEditDone}},
      {"refused", Snac(0x13, 0x0E, Hex("00 0E"), 0, kRenameRequestId), true, kRenameRequestId, {0x000E}},
      {"two items", Snac(0x13, 0x0E, Hex("00 00 00 03"), 0, 0x00060008), true, 0x00060008, {0, 3}},
      {"an odd last byte is no word", Snac(0x13, 0x0E, Hex("00 02 00"), 0, 7), true, 7, {2}},
      {"no words", Snac(0x13, 0x0E, {}, 0, 7), true, 7, {}},
      {"after an optional block", Snac(0x13, 0x0E, Hex("00 02 AA BB 00 0A"), 0x8000, 9), true, 9, {0x000A}},
      {"an optional block past the frame", Snac(0x13, 0x0E, Hex("00 04 AA BB"), 0x8000, 9), false, 0, {}},
      {"no whole SNAC header", ByteVector(Hex("2A 02 00 00 00 08 00 13 00 0E 00 00 00 00")), false, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> frame = c.frame;
    FrameReader reader = FrameReader::OverFrame(frame.data(), frame.size());
    EditAck ack;
    // There is room for one code, while "two items" brings two: `count` still has to say 2, and
    // the second code must not be written behind the array.
    uint16_t codes[1] = {0xFFFF};
    ASSERT_EQ(ReadEditAck(reader, &ack, codes, 1), c.read);
    if (!c.read) continue;
    EXPECT_EQ(ack.requestId, c.requestId);
    EXPECT_EQ(ack.count, c.codes.size());
    if (!c.codes.empty()) {
      EXPECT_EQ(codes[0], c.codes[0]) << "only as many as there is room for";
    }
  }
}

}  // namespace
