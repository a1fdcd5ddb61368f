// Sign-on as seen on the wire, and the SNACs the dispatcher ignores.
#include <gtest/gtest.h>

#include "tests/native/protocol_fakes.h"

namespace {

// The client's frames with their sequence fields zeroed; own Uin 123456789 = 07 5B CD 15.
const ByteVector kFamilyVersions =
    Hex("2A 02 00 00 00 32 00 01 00 17 00 00 00 00 00 17"
        "00 01 00 04 00 13 00 04 00 02 00 01 00 03 00 01 00 15 00 01"
        "00 04 00 01 00 06 00 01 00 09 00 01 00 0A 00 01 00 0B 00 01");
// The own Uin stands twice, low byte first: as the one who asks and, at the end, as the one asked
// about. The lengths nest: 0x1E (30) counts from the SNAC head, 0x10 (16) is the TLV's, and 0E 00
// (14) is the little-endian length of what follows it.
const ByteVector kOwnShortInfoRequest =
    Hex("2A 02 00 00 00 1E 00 15 00 02 00 00 00 07 00 02"
        "00 01 00 10 0E 00 15 CD 5B 07 D0 07 08 00 BA 04 15 CD 5B 07");
const ByteVector kRosterCheck = Hex("2A 02 00 00 00 10 00 13 00 05 00 00 00 01 00 05 00 00 00 00 00 00");
// The inner part is little-endian again: 3C 00 is request 0x003C, between the Uin and a two-byte
// sequence.
const ByteVector kOfflineRequest =
    Hex("2A 02 00 00 00 18 00 15 00 02 00 00 00 02 00 01"
        "00 01 00 0A 08 00 15 CD 5B 07 3C 00 02 00");
const ByteVector kMessageParams =
    Hex("2A 02 00 00 00 1A 00 04 00 02 00 00 00 00 00 02"
        "00 02 00 00 00 0B 1F 40 03 E7 03 E7 00 00 00 00");
const ByteVector kRosterActivate = Hex("2A 02 00 00 00 0A 00 13 00 07 00 00 00 00 00 07");
// The last four bytes are the flags word 10 00 and the status word. The status word is at bytes 22
// and 23, which the test of the chosen status overwrites.
const ByteVector kInitialStatus =
    Hex("2A 02 00 00 00 12 00 01 00 1E 00 00 00 00 00 1E 00 06 00 04 10 00 00 00");
// Location information with the one capability "takes UTF-8 messages" (UCS-2 texts).
const ByteVector kCapabilities =
    Hex("2A 02 00 00 00 1E 00 02 00 04 00 00 00 00 00 04"
        "00 05 00 10 09 46 13 4E 4C 7F 11 D1 82 22 44 45 53 54 00 00");
// Ten families of eight bytes each and the ten-byte SNAC head make the length 0x5A (90). The
// families and their order are those of kFamilyVersions, but two versions differ: family 1 has 3
// here and 4 there, family 0x13 has 2 here and 4 there.
const ByteVector kClientReady =
    Hex("2A 02 00 00 00 5A 00 01 00 02 00 00 00 00 00 02"
        "00 01 00 03 01 10 04 7B  00 13 00 02 01 10 04 7B  00 02 00 01 01 01 04 7B"
        "00 03 00 01 01 10 04 7B  00 15 00 01 01 10 04 7B  00 04 00 01 01 10 04 7B"
        "00 06 00 01 01 10 04 7B  00 09 00 01 01 10 04 7B  00 0A 00 01 01 10 04 7B"
        "00 0B 00 01 01 10 04 7B");

const ByteVector kServerReady = Snac(0x0001, 0x0003, Hex("00 01 00 13 00 02 00 03"));
const ByteVector kVersionsReply = Snac(0x0001, 0x0018, Hex("00 01 00 04 00 13 00 04"));
// An empty server-stored list: version 0, no items, modification time.
const ByteVector kEmptyRoster = Snac(0x0013, 0x0006, Hex("00 00 00 00 00 00 00"));

// Joins the frames of several steps into one list, since the sink keeps everything sent since the
// harness was made.
std::vector<ByteVector> Concat(std::initializer_list<std::vector<ByteVector>> parts) {
  std::vector<ByteVector> all;
  for (auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The answer to "server ready". The second step, the answer to the versions reply, is kRosterCheck
// alone.
const std::vector<ByteVector> kStep1 = {kFamilyVersions, kOwnShortInfoRequest};
// Sent once the roster is complete. The order is part of the expectation, with "client ready"
// last, and the status frame must stay at index 3, where a test below replaces it.
const std::vector<ByteVector> kStep3 = {kOfflineRequest, kMessageParams, kRosterActivate,
                                        kInitialStatus,  kCapabilities,  kClientReady};

TEST(SignOn, EachServerStepIsAnsweredWithItsFramesInOrder) {
  ProtocolHarness h;
  h.Dispatch(kServerReady);
  EXPECT_EQ(h.sink.Unsequenced(), kStep1);
  // The target is 1 once the request for the own details has gone out.
  EXPECT_EQ(h.state.ShortInfoTarget, 1u);
  h.Dispatch(kVersionsReply);
  h.Dispatch(kEmptyRoster);
  EXPECT_EQ(h.sink.Unsequenced(), Concat({kStep1, {kRosterCheck}, kStep3}));
  // Unsequenced zeroes the sequence fields for the comparison, so their run is checked separately.
  EXPECT_TRUE(h.sink.Successive());
  EXPECT_EQ(h.frontend.log, (std::vector<std::string>{"signon 0"}));
}

TEST(SignOn, ServerReadyAgainRepeatsStepOneAndTakesBackTheTarget) {
  ProtocolHarness h;
  h.Dispatch(kServerReady);
  h.state.ShortInfoTarget = 4444444;  // a pending addition
  h.Dispatch(kServerReady);
  EXPECT_EQ(h.sink.Unsequenced(), Concat({kStep1, kStep1}));
  EXPECT_EQ(h.state.ShortInfoTarget, 1u);
}

// A roster part of one buddy, flagged "more follows" or not.
ByteVector RosterPart(const std::string& uin, uint16_t itemId, uint16_t flags) {
  // Name length, name, group 5, item id, type 0 for a buddy and no TLVs; without a nickname the
  // row shows the Uin.
  const ByteVector record = Bytes().Be16(uint16_t(uin.size())).Text(uin).Be16(5).Be16(itemId).Be16(0).Be16(0);
  return Snac(0x0013, 0x0006, Bytes().U8(0).Be16(1).Raw(record).Be32(0), flags);
}

// Only bit 0x0001 of the SNAC flags means that more follows, so 0x8001 waits as 0x0001 does. Each
// part adds its rows at once, but the frames of the last step wait for the part without that bit.
TEST(SignOn, ARosterInPartsAddsEveryPartsRowsAndCompletesOnceAfterTheLast) {
  const struct {
    const char* name;
    std::vector<uint16_t> flags;  // of each part in turn
    size_t completions;
  } cases[] = {
      {"one frame", {0x0000}, 1},
      {"three parts", {0x0001, 0x0001, 0x0000}, 1},
      {"more follows with other flag bits", {0x8001, 0x0000}, 1},
      {"the last part still missing", {0x0001, 0x0001}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    std::vector<std::string> expected;
    for (size_t i = 0; i < c.flags.size(); ++i) {
      // Gives each part its own Uin: 11111, 22222, 33333.
      const std::string uin = std::to_string(11111 * (i + 1));
      h.Dispatch(RosterPart(uin, uint16_t(i + 1), c.flags[i]));
      expected.push_back("add " + uin + " " + uin);
      if (!(c.flags[i] & 0x0001)) expected.push_back("signon 0");
    }
    EXPECT_EQ(h.frontend.log, expected);
    std::vector<ByteVector> frames;
    // With no completion the list stays empty, so the last case also proves that nothing is sent
    // early.
    for (size_t n = 0; n < c.completions; ++n) frames.insert(frames.end(), kStep3.begin(), kStep3.end());
    EXPECT_EQ(h.sink.Unsequenced(), frames);
  }
}

// A sign-on announces the status the user chose, so a reconnection comes back as it was left
// (an invisible user is never seen online in between), and tells the windows which it was.
TEST(SignOn, AnnouncesTheChosenStatusAndTellsTheWindowsWhich) {
  const struct {
    uint16_t chosen;
    const char* code;
  } cases[] = {{0x0000, "00 00"}, {0x0001, "00 01"}, {0x0005, "00 05"}, {0x0100, "01 00"}};
  for (const auto& c : cases) {
    ProtocolHarness h;
    h.state.ChosenStatusWord = c.chosen;
    h.Dispatch(kEmptyRoster);
    ByteVector status = kInitialStatus;
    const ByteVector code = Hex(c.code);
    // Only the status word changes; the flags word 10 00 before it stays the same for every
    // status.
    status[22] = code[0];
    status[23] = code[1];
    std::vector<ByteVector> expected = kStep3;
    expected[3] = status;
    EXPECT_EQ(h.sink.Unsequenced(), expected) << c.chosen;
    EXPECT_TRUE(h.sink.Successive()) << c.chosen;
    // The log has the status in decimal, so 0x0100 appears as "signon 256".
    EXPECT_EQ(h.frontend.log, std::vector<std::string>{"signon " + std::to_string(c.chosen)});
  }
}

// The first two steps run as usual, so only the missing roster can hold back the third. "List
// unchanged" does not stand in for a roster.
TEST(SignOn, AnAnswerOtherThanTheRosterNeverCompletes) {
  ProtocolHarness h;
  h.Dispatch(kServerReady);
  h.Dispatch(kVersionsReply);
  h.Dispatch(Snac(0x0013, 0x000F));  // "list unchanged"
  h.Dispatch(Snac(0x0013, 0x0003, Hex("00 04 00 02 00 FA")));
  EXPECT_EQ(h.sink.Unsequenced(), Concat({kStep1, {kRosterCheck}}));
  EXPECT_TRUE(h.frontend.log.empty());
}

TEST(Dispatch, UnlistedSnacsChangeNothingAndSendNothing) {
  const struct {
    const char* name;
    ByteVector frame;
  } cases[] = {
      {"family 9", Snac(0x0009, 0x0003, Hex("00 01 00 02 00 A0"))},
      {"SNAC(04,0B)", Snac(0x0004, 0x000B, Hex("00 00 00 00 00 00 00 01 00 02 05 32 32 32 32 32"))},
      {"SNAC(13,0E)", Snac(0x0013, 0x000E, Hex("00 00"))},
      {"meta reply 0x0050", MetaReply(0x0050, Hex("0A 00 00 00"))},
      {"family 2", Snac(0x0002, 0x0003, Hex("00 01 00 02 04 00"))},
      {"SNAC(01,0F)", Snac(0x0001, 0x000F, Hex("05 31 32 33 34 35 00 00 00 00"))},
      {"meta information subtype 0x00C8", MetaReply(0x07DA, Hex("C8 00 0A 02 00 41 00"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    // The state gets recognizable values first, so that a handler which cleared or overwrote one
    // of them would be noticed.
    h.state.ShortInfoTarget = 1;
    SetWide(h.state.OwnNickname, u"me");
    h.state.RosterGroupId[1] = 7;
    h.Dispatch(c.frame);
    EXPECT_TRUE(h.sink.frames.empty());
    EXPECT_TRUE(h.frontend.log.empty());
    EXPECT_EQ(h.state.ShortInfoTarget, 1u);
    EXPECT_EQ(std::u16string(h.state.OwnNickname), u"me");
    EXPECT_EQ(h.state.RosterGroupId[1], 7);
  }
}

}  // namespace
