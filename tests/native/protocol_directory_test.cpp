// Directory replies for their askers, and the contact-list notices.
#include <gtest/gtest.h>

#include "tests/native/protocol_fakes.h"
#include "tests/native/received_wide_cases.h"

namespace {

using Log = std::vector<std::string>;

// A success reply to a short-information request: subtype 0x0104, the result byte 0x0A, then
// `fields`. Empty `fields` leave a body that ends right at the result byte.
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
// Bare 16-byte frames: a FLAP header whose length 0x000A covers just the SNAC header, family
// 0x0013, subtype 0x0011 or 0x0012, request id 0x11. The sequence field is zero because they are
// compared with Unsequenced().
const ByteVector kEditBegin = Hex("2A 02 00 00 00 0A 00 13 00 11 00 00 00 00 00 11");
const ByteVector kEditEnd = Hex("2A 02 00 00 00 0A 00 13 00 12 00 00 00 00 00 11");

// Unlike ShortInfo(), the body of a result row has a 16-bit word and the little-endian Uin ahead
// of its strings, so callers put these in `body` themselves.
ByteVector SearchReply(uint16_t subtype, const ByteVector& body) {
  return MetaReply(0x07DA, Bytes().Le16(subtype).U8(0x0A).Raw(body));
}

// One harness takes four replies in a fixed order, because ShortInfoTarget decides where each
// short-information reply goes: 1 fills OwnNickname, 0 the details window, another value is the
// Uin of a pending addition.
TEST(ShortInfo, EveryDirectoryTextIsReadByTheOneRule) {
  for (const ReceivedWideCase& c : ReceivedWideCases()) {
    if (c.charset != 0) continue;  // directory strings carry no character-set word
    SCOPED_TRACE(c.name);
    const ByteVector fields =
        Bytes().DirString(c.bytes).DirString(c.bytes).DirString(c.bytes).DirString(c.bytes);
    ProtocolHarness h;
    h.state.ShortInfoTarget = 1;
    h.Dispatch(ShortInfo(fields));
    // The own nickname keeps at most 63 units, while the log lines below expect the text uncut.
    EXPECT_EQ(std::u16string(h.state.OwnNickname), c.shown.substr(0, 63));
    // The same bytes now reach the details window, since the first reply reset the target to 0.
    h.Dispatch(ShortInfo(fields));
    h.Dispatch(SearchReply(0x01A4, Bytes().Le16(0).Le32(7).Raw(fields)));
    h.state.ShortInfoTarget = 12345;
    h.Dispatch(ShortInfo(fields));
    const std::string t = Utf8(c.shown.c_str());
    // Three lines for four replies: the one for the own nickname logs nothing.
    EXPECT_EQ(h.frontend.log, (Log{"details " + t + "|" + t + "|" + t + "|" + t,
                                   "result 7 " + t + "|" + t + "|" + t + "|" + t, "pending 12345 " + t}));
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

TEST(ShortInfo, TheOwnReplyFillsTheNicknameOnly) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 1;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_EQ(std::u16string(h.state.OwnNickname), u"Al");
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
  EXPECT_TRUE(h.frontend.log.empty());
  EXPECT_TRUE(h.sink.frames.empty());
}

// The length word says 201 (200 letters and the NUL); 63 units remain, leaving room for the
// terminator. The other three strings are absent, which does not stop the nickname from being
// stored.
TEST(ShortInfo, TheOwnNicknameIsCutAtItsBuffer) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 1;
  h.Dispatch(ShortInfo(Bytes().DirString(std::string(200, 'n'))));
  EXPECT_EQ(std::u16string(h.state.OwnNickname), std::u16string(63, u'n'));
}

TEST(ShortInfo, TheDetailsWindowGetsItsFourFieldsInOrder) {
  ProtocolHarness h;
  // The target is left as a fresh state has it, which selects the details window.
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_EQ(h.frontend.log, (Log{"details Al|Alan|Smith|al@x.org"}));
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
}

// The windows add the contact (unless it is listed by then) when they take the notice; the
// handler only passes the nickname on and clears the target.
TEST(ShortInfo, APendingAdditionIsHandedToTheWindows) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 12345;
  h.Dispatch(ShortInfo(kFourFields));
  EXPECT_EQ(h.frontend.log, (Log{"pending 12345 Al"}));
  EXPECT_TRUE(h.sink.frames.empty());
  EXPECT_EQ(h.state.ShortInfoTarget, 0u);
}

TEST(ShortInfo, AReplyWithNothingAfterItsResultByte) {
  // Target 1: the nickname empties; target 0: four empty fields; a Uin: no nickname.
  ProtocolHarness own;
  own.state.ShortInfoTarget = 1;
  // A text is put in first, so that an emptied nickname can be told from an untouched one; the
  // failed reply below must leave the same text alone.
  SetWide(own.state.OwnNickname, u"old");
  own.Dispatch(ShortInfo({}));
  EXPECT_EQ(std::u16string(own.state.OwnNickname), u"");
  EXPECT_EQ(own.state.ShortInfoTarget, 0u);

  ProtocolHarness details;
  details.Dispatch(ShortInfo({}));
  EXPECT_EQ(details.frontend.log, (Log{"details |||"}));

  ProtocolHarness pending;
  pending.state.ShortInfoTarget = 12345;
  pending.Dispatch(ShortInfo({}));
  EXPECT_EQ(pending.frontend.log, (Log{"pending 12345 "}));
  EXPECT_EQ(pending.state.ShortInfoTarget, 0u);
}

// A reply whose result byte is not success found nobody, whatever bytes follow it (servers
// send a zero-filled record): it fills no field; a pending addition goes on without a
// nickname.
TEST(ShortInfo, AFailedReplyFillsNothing) {
  // The result byte is 0x32, yet four well-formed fields follow, so a handler that ignored the
  // result would show up as "Al" in the nickname or the log.
  const ByteVector failed = MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x32).Raw(kFourFields));
  ProtocolHarness own;
  own.state.ShortInfoTarget = 1;
  SetWide(own.state.OwnNickname, u"old");
  own.Dispatch(failed);
  EXPECT_EQ(std::u16string(own.state.OwnNickname), u"old");
  // The target is cleared on failure too; otherwise the next short-information reply would be
  // taken for the own one.
  EXPECT_EQ(own.state.ShortInfoTarget, 0u);

  ProtocolHarness details;
  details.Dispatch(failed);
  EXPECT_TRUE(details.frontend.log.empty());

  ProtocolHarness pending;
  pending.state.ShortInfoTarget = 12345;
  pending.Dispatch(failed);
  EXPECT_EQ(pending.frontend.log, (Log{"pending 12345 "}));
}

TEST(Search, ResultsAddOneRowEachAndNoUserShowsTheBox) {
  // The leading word never shows in the log: it is 40 here and 0 in the cut case, and the row
  // comes out by the same rule.
  const ByteVector oneUser = Bytes().Le16(40).Le32(7654321).Raw(kFourFields);
  // The result byte separates "nousers" from a row, even when a zero-filled record follows a
  // failure. In the last case 600 letters are cut to 511 and the three missing strings come out
  // empty, hence the closing "|||".
  const struct {
    const char* name;
    ByteVector frame;
    Log log;
  } cases[] = {
      {"nobody found", MetaReply(0x07DA, Bytes().Le16(0x01AE).U8(0x32)), {"nousers"}},
      {"nobody found, then a zero-filled record",
       MetaReply(
           0x07DA,
           Bytes().Le16(0x01AE).U8(0x32).Le16(0).Le32(0).DirString("").DirString("").DirString("").DirString(
               "")),
       {"nousers"}},
      {"a failed search by Uin with a zero record",
       MetaReply(0x07DA, Bytes().Le16(0x019A).U8(0x32).Raw(ByteVector(30, 0))),
       {"nousers"}},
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

// The Uin sits at the start of the data or, with flag 0x8000, behind a length-prefixed block: 6
// counts the TLV's type, length and two value bytes. Both layouts must give the same Uin and the
// same two frames.
TEST(AddedYou, TheNoticeNamesTheAdderThenTheListEditIsClosed) {
  const struct {
    const char* name;
    ByteVector frame;
  } cases[] = {
      {"no TLV block", Snac(0x0013, 0x001C, Bytes().ByteCounted("87654321").Be16(0))},
      {"with a 6-byte TLV block",
       Snac(0x0013, 0x001C, Bytes().Be16(6).Tlv(0x0001, Hex("00 02")).ByteCounted("87654321"), 0x8000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, (Log{"addedyou 87654321"}));
    EXPECT_EQ(h.sink.Unsequenced(), (std::vector<ByteVector>{kEditBegin, kEditEnd}));
    // Unsequenced() wiped the sequence numbers for the comparison above, so their order is checked
    // separately here.
    EXPECT_TRUE(h.sink.Successive());
    // Being added by somebody does not put that contact into the own list.
    EXPECT_TRUE(h.frontend.rows.empty());
  }
}

TEST(Authorization, RequestsAndRepliesAreHandedOnAsWholeFrames) {
  // The 6 counts "hello" and its NUL.
  const ByteVector request =
      Snac(0x0013, 0x0019, Bytes().ByteCounted("765432").Be16(6).Text("hello").U8(0).Be16(0));
  const ByteVector reply = Snac(0x0013, 0x001B, Bytes().ByteCounted("765432").U8(1).Be16(0).Be16(0));
  ProtocolHarness h;
  h.Dispatch(request);
  h.Dispatch(reply);
  // The hex covers the FLAP and SNAC headers as well as the data, so a handler passing a pointer
  // to anything but the frame's start would fail here.
  EXPECT_EQ(h.frontend.log, (Log{"authrequest " + HexOf(request), "authreply " + HexOf(reply)}));
  EXPECT_TRUE(h.sink.frames.empty());
}

}  // namespace
