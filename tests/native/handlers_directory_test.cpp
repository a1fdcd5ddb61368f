// Directory replies for their askers, and the contact-list notices.
#include <gtest/gtest.h>

#include "tests/native/protocol_fakes.h"
#include "tests/native/received_text_cases.h"

namespace {

using Log = std::vector<std::string>;

// Wraps the fields as a short-info reply: the subtype, low byte first, then the result byte 0x0A,
// then the directory strings. What the handler does with it depends on ShortInfoTarget: 1 is the
// user's own nickname, 0 the details window, and another value the Uin of a contact waiting to be
// added.
ByteVector ShortInfo(const ByteVector& fields) {
  return MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x0A).Raw(fields));
}
const ByteVector kFourFields = Bytes()
                                   .DirString("Al")
                                   .DirString("Alan")
                                   .DirString("Smith")
                                   .DirString("al@x.org")
                                   .U8(0)
                                   .U8(1);  // fields after the e-mail are not read
// The two frames that bracket an edit of the server's list. Both are a bare SNAC header, hence
// length 0x0A, and their sequence bytes are zero because they are compared with Unsequenced().
const ByteVector kEditBegin = Hex("2A 02 00 00 00 0A 00 13 00 11 00 00 00 00 00 11");
const ByteVector kEditEnd = Hex("2A 02 00 00 00 0A 00 13 00 12 00 00 00 00 00 11");

// The same wrapping for search replies, where the subtype varies. A body with a result starts with
// a 16-bit word and the Uin, ahead of the four strings.
ByteVector SearchReply(uint16_t subtype, const ByteVector& body) {
  return MetaReply(0x07DA, Bytes().Le16(subtype).U8(0x0A).Raw(body));
}

// One harness takes the same text along all four paths in turn: own nickname, details window,
// search result and pending addition. The first leaves no log line, so the log holds the other
// three.
TEST(ShortInfo, EveryDirectoryTextIsReadByTheOneRule) {
  for (const ReceivedTextCase& c : ReceivedTextCases()) {
    if (c.charset != 0) continue;  // directory strings carry no character-set word
    SCOPED_TRACE(c.name);
    const ByteVector fields =
        Bytes().DirString(c.bytes).DirString(c.bytes).DirString(c.bytes).DirString(c.bytes);
    ProtocolHarness h;
    h.state.ShortInfoTarget = 1;
    h.Dispatch(ShortInfo(fields));
    // OwnNickname keeps at most 63 bytes, so longer shown texts are compared by their beginning
    // only.
    EXPECT_EQ(std::string(h.state.OwnNickname), c.shown.substr(0, 63));
    // The own reply has set the target back to 0, so this identical frame goes to the details
    // window.
    h.Dispatch(ShortInfo(fields));
    h.Dispatch(SearchReply(0x01A4, Bytes().Le16(0).Le32(7).Raw(fields)));
    h.state.ShortInfoTarget = 12345;
    h.Dispatch(ShortInfo(fields));
    const std::string& t = c.shown;
    EXPECT_EQ(h.frontend.log, (Log{"details " + t + "|" + t + "|" + t + "|" + t,
                                   "result 7 " + t + "|" + t + "|" + t + "|" + t, "add 12345 " + t, "sort"}));
    // The server's list keeps the nickname as the directory gave it.
    ASSERT_EQ(h.sink.frames.size(), 3u);
    const ByteVector& addItem = h.sink.frames[1];
    // The nickname starts at offset 35: 16 bytes of headers, 7 for the counted five-digit Uin, 8
    // for group, item, type and TLV block length, and 4 for the nickname's TLV header. It is
    // compared with the received bytes, not with the shown text.
    EXPECT_EQ(std::string(addItem.begin() + 35, addItem.end()), c.bytes);
  }
}

// The target must return to 0 once the reply is used; otherwise the next reply meant for the
// details window would overwrite the nickname. Nothing is shown and nothing is sent.
TEST(ShortInfo, TheOwnReplyFillsTheNicknameOnly) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 1;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_STREQ(h.state.OwnNickname, "Al");
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
  EXPECT_TRUE(h.frontend.log.empty());
  EXPECT_TRUE(h.sink.frames.empty());
}

// The reply carries one string only; the fields missing after it do no harm to the nickname.
TEST(ShortInfo, TheOwnNicknameIsCutAtItsBuffer) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 1;
  h.Dispatch(ShortInfo(Bytes().DirString(std::string(200, 'n'))));
  EXPECT_EQ(std::string(h.state.OwnNickname), std::string(63, 'n'));
}

TEST(ShortInfo, TheDetailsWindowGetsItsFourFieldsInOrder) {
  ProtocolHarness h;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_EQ(h.frontend.log, (Log{"details Al|Alan|Smith|al@x.org"}));
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
}

// The row is added offline and sorted, and the server is sent three frames in order: edit begin,
// the new item, edit end. The group id from the state goes into the first two bytes of the row's
// item ids and into the item frame.
TEST(ShortInfo, APendingAdditionAddsTheRowAndEditsTheServerList) {
  ProtocolHarness h;
  h.state.RosterGroupId[0] = 0x00;
  h.state.RosterGroupId[1] = 0x05;
  h.state.ShortInfoTarget = 12345;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_EQ(h.frontend.log, (Log{"add 12345 Al", "sort"}));
  ASSERT_EQ(h.frontend.rows.size(), 1u);
  const FakeFrontend::Row& row = h.frontend.rows[0];
  EXPECT_EQ(row.image, kImageOffline);
  EXPECT_EQ(row.itemIds[0], 0x00);
  EXPECT_EQ(row.itemIds[1], 0x05);

  ByteVector addItem =
      Hex("2A 02 00 00 00 1F 00 13 00 08 00 00 00 06 00 08"
          "00 05 31 32 33 34 35 00 05 00 00 00 00 00 06 01 31 00 02 41 6C");
  // The item's own id is chosen while the reply is handled, so it is copied from the row into the
  // expected frame. This also proves that the row and the server's list hold the same id.
  addItem[25] = row.itemIds[2];
  addItem[26] = row.itemIds[3];
  EXPECT_EQ(h.sink.Unsequenced(), (std::vector<ByteVector>{kEditBegin, addItem, kEditEnd}));
  // 6 + 31 bytes: the FLAP length 0x1F does not count its own header. Inside, the TLV block length
  // 6 covers the nickname's 4-byte TLV header and "Al".
  EXPECT_EQ(h.sink.frames[1].size(), 37u);
  EXPECT_TRUE(h.sink.Successive());
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
}

// The Uin may have been listed while the directory was still being asked. The handler then adds no
// second row and opens no edit, but still clears the target, so that a later reply is not taken
// for this contact.
TEST(ShortInfo, APendingAdditionOfAContactListedMeanwhileAddsNothing) {
  ProtocolHarness h;
  h.frontend.AddContactRow("Al", 12345, Hex("00 05 00 07").data());  // from Find/Add, say
  // Clears what setting up the row may have logged, so that the check sees the reply's effects
  // alone.
  h.frontend.log.clear();
  h.state.ShortInfoTarget = 12345;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_TRUE(h.frontend.log.empty());
  EXPECT_EQ(h.frontend.rows.size(), 1u);
  EXPECT_TRUE(h.sink.frames.empty());
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
}

TEST(ShortInfo, AReplyWithNothingAfterItsResultByte) {
  // Target 1: the nickname empties; target 0: four empty fields; a Uin: named by its digits.
  ProtocolHarness own;
  own.state.ShortInfoTarget = 1;
  // An old value is put in first, to show that the empty reply overwrites it instead of leaving
  // it.
  std::strcpy(own.state.OwnNickname, "old");
  own.Dispatch(ShortInfo({}));
  EXPECT_STREQ(own.state.OwnNickname, "");
  EXPECT_EQ(own.state.ShortInfoTarget, 0u);

  ProtocolHarness details;
  details.Dispatch(ShortInfo({}));
  EXPECT_EQ(details.frontend.log, (Log{"details |||"}));

  ProtocolHarness pending;
  pending.state.ShortInfoTarget = 12345;
  pending.Dispatch(ShortInfo({}));
  EXPECT_EQ(pending.frontend.log, (Log{"add 12345 12345", "sort"}));
  ASSERT_EQ(pending.sink.frames.size(), 3u);
  const ByteVector& addItem = pending.sink.frames[1];
  // From offset 31 on stands the nickname's TLV: type 0x0131, length 5 and the digits of 12345,
  // the same name the row got.
  EXPECT_EQ(ByteVector(addItem.begin() + 31, addItem.end()), Hex("01 31 00 05 31 32 33 34 35"));
  EXPECT_EQ(pending.state.ShortInfoTarget, 0u);
}

// Subtype 0x01AE occurs twice: with result byte 0x32 and no body it shows the box, with 0x0A and a
// body it adds a row. In the cut case 600 characters shrink to 511, and the three strings missing
// after it come out empty.
TEST(Search, ResultsAddOneRowEachAndNoUserShowsTheBox) {
  // The word 40 before the Uin must be passed over; nothing of it appears in the row.
  const ByteVector oneUser = Bytes().Le16(40).Le32(7654321).Raw(kFourFields);
  const struct {
    const char* name;
    ByteVector frame;
    Log log;
  } cases[] = {
      {"nobody found", MetaReply(0x07DA, Bytes().Le16(0x01AE).U8(0x32)), {"nousers"}},
      {"result", SearchReply(0x01A4, oneUser), {"result 7654321 Al|Alan|Smith|al@x.org"}},
      {"last result", SearchReply(0x01AE, oneUser), {"result 7654321 Al|Alan|Smith|al@x.org"}},
      {"result by Uin", SearchReply(0x019A, oneUser), {"result 7654321 Al|Alan|Smith|al@x.org"}},
      {"fields cut at the staging buffer",
       SearchReply(0x01A4, Bytes().Le16(0).Le32(1).DirString(std::string(600, 'n'))),
       {"result 1 " + std::string(511, 'n') + "|||"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, c.log);
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

// With SNAC flag 0x8000 the body opens with a 16-bit length and a TLV block, here 2 + 6 bytes,
// which must be skipped to reach the Uin. The Uin is passed on as text: 255 digits, the most a
// one-byte count allows, would fit no integer.
TEST(AddedYou, TheNoticeNamesTheAdderThenTheListEditIsClosed) {
  const std::string suffix = " added you to his/her contact list.";
  const struct {
    const char* name;
    ByteVector frame;
    std::string notice;
  } cases[] = {
      {"no TLV block", Snac(0x0013, 0x001C, Bytes().ByteCounted("87654321").Be16(0)), "87654321"},
      {"with a 6-byte TLV block",
       Snac(0x0013, 0x001C, Bytes().Be16(6).Tlv(0x0001, Hex("00 02")).ByteCounted("87654321"), 0x8000),
       "87654321"},
      {"a long Uin text", Snac(0x0013, 0x001C, Bytes().ByteCounted(std::string(255, '9'))),
       std::string(255, '9')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, (Log{"notice " + c.notice + suffix}));
    // Begin and end are sent with no item between them, and the adder does not become a row in the
    // list.
    EXPECT_EQ(h.sink.Unsequenced(), (std::vector<ByteVector>{kEditBegin, kEditEnd}));
    EXPECT_TRUE(h.sink.Successive());
    EXPECT_TRUE(h.frontend.rows.empty());
  }
}

// The front end gets each frame from its first header byte on, so it must find the Uin and the
// text itself. Nothing is sent in answer at this point.
TEST(Authorization, RequestsAndRepliesAreHandedOnAsWholeFrames) {
  const ByteVector request =
      Snac(0x0013, 0x0019, Bytes().ByteCounted("765432").Be16(6).Text("hello").U8(0).Be16(0));
  const ByteVector reply = Snac(0x0013, 0x001B, Bytes().ByteCounted("765432").U8(1).Be16(0).Be16(0));
  ProtocolHarness h;
  h.Dispatch(request);
  h.Dispatch(reply);
  EXPECT_EQ(h.frontend.log, (Log{"authrequest " + HexOf(request), "authreply " + HexOf(reply)}));
  EXPECT_TRUE(h.sink.frames.empty());
}

}  // namespace
