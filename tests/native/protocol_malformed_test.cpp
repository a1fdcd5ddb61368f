// Frames cut short or with lying lengths: every handler stays inside the frame (the
// harness hands each frame over in an exactly sized heap block, so the sanitizers catch any
// read past it) and never acts on a number cut out of a longer one.
#include <gtest/gtest.h>

#include <set>

#include "tests/native/protocol_fakes.h"

namespace {

struct Sample {
  const char* name;
  ByteVector frame;
  std::set<uint32_t> uins;  // the only Uins a handler may name
};

std::vector<Sample> Samples() {
  const ByteVector fields = Bytes().DirString("Nick").DirString("First").DirString("Last").DirString("a@b.c");
  const ByteVector fragments = Bytes()
                                   .Raw(Bytes().U8(5).U8(1).Counted(Hex("01 06")))
                                   .Raw(Bytes().U8(1).U8(1).Counted(Bytes().Be16(0).Be16(0).Text("hello")))
                                   .Raw(Bytes().U8(1).U8(1).Counted(Hex("00 02 00 00 00 41 00 42")));
  const ByteVector messageHead =
      Bytes().Be32(1).Be32(2).Be16(1).ByteCounted("22222").Be16(0).Be16(1).Tlv(0x0001, Hex("00 50"));
  return {
      {"roster",
       Snac(0x0013, 0x0006,
            Bytes()
                .U8(0)
                .Be16(3)
                .Be16(7)
                .Text("Friends")
                .Be16(5)
                .Be16(0)
                .Be16(1)
                .Counted(Hex("00 C8 00 02 00 01"))
                .Be16(5)
                .Text("22222")
                .Be16(5)
                .Be16(2)
                .Be16(0)
                .Counted(Bytes().Tlv(0x0066, {}).Tlv(0x0131, Hex("42 C3 B6 62")))
                .Be16(5)
                .Text("33333")
                .Be16(5)
                .Be16(3)
                .Be16(0)
                .Counted({})
                .Be32(0)),
       {22222, 33333}},
      {"online",
       Snac(0x0003, 0x000B,
            Bytes()
                .ByteCounted("22222")
                .Be16(0)
                .Be16(2)
                .Tlv(0x0001, Hex("00 50"))
                .Tlv(0x0006, Hex("10 00 00 01"))),
       {22222}},
      {"offline", Snac(0x0003, 0x000C, Bytes().ByteCounted("22222").Be16(0).Be16(0)), {22222}},
      {"plain message", Snac(0x0004, 0x0007, Bytes().Raw(messageHead).Tlv(0x0002, fragments)), {22222}},
      {"typed message",
       Snac(0x0004, 0x0007,
            Bytes()
                .Raw(messageHead)
                .Tlv(0x0005, Bytes()
                                 .Le32(1)
                                 .U8(6)
                                 .U8(0)
                                 .Le16(12)
                                 .Text("a\xFE"
                                       "b\xFE"
                                       "c\xFE"
                                       "d\xFE"
                                       "e\xFE"
                                       "why")
                                 .U8(0))),
       {22222}},
      {"offline message",
       MetaReply(
           0x0041,
           Bytes().Le32(55555).Le16(2024).U8(1).U8(2).U8(3).U8(4).U8(1).U8(0).Le16(4).Text("hey").U8(0)),
       {55555}},
      {"end of offline messages", MetaReply(0x0042, Hex("00")), {}},
      {"short information", MetaReply(0x07DA, Bytes().Le16(0x0104).U8(0x0A).Raw(fields)), {12345}},
      {"search result",
       MetaReply(0x07DA, Bytes().Le16(0x01A4).U8(0x0A).Le16(30).Le32(7654321).Raw(fields)),
       {7654321}},
      {"added you",
       Snac(0x0013, 0x001C, Bytes().Be16(6).Tlv(0x0001, Hex("00 02")).ByteCounted("87654321"), 0x8000),
       {}},
      {"authorization request",
       Snac(0x0013, 0x0019, Bytes().ByteCounted("765432").Be16(3).Text("hi").U8(0).Be16(0)),
       {}},
      {"authorization reply", Snac(0x0013, 0x001B, Bytes().ByteCounted("765432").U8(1).Be16(0)), {}},
      {"server ready", Snac(0x0001, 0x0003, Hex("00 01 00 13")), {}},
  };
}

// Every Uin in the log ("add N", "image N", "text N", "result N") must be one of the
// sample's own.
void ExpectOnlyOwnUins(const Sample& s, const FakeFrontend& frontend) {
  for (const std::string& line : frontend.log) {
    for (const char* verb : {"add ", "image ", "text ", "result "}) {
      if (line.rfind(verb, 0) != 0) continue;
      const uint32_t uin = uint32_t(std::stoul(line.substr(std::strlen(verb))));
      EXPECT_TRUE(s.uins.count(uin)) << line;
    }
    if (line.rfind("notice ", 0) == 0) {
      EXPECT_EQ(line.rfind("notice 87654321 ", 0), 0u) << line;
    }
  }
}

void RunCase(const Sample& s, const ByteVector& frame, size_t held, bool checkUins) {
  ProtocolHarness h;
  h.state.ShortInfoTarget = 12345;  // so a short-information reply takes the adding path
  h.Dispatch(frame, held);
  if (checkUins) ExpectOnlyOwnUins(s, h.frontend);
}

TEST(Malformed, FramesCutAtEveryByte) {
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    for (size_t cut = 0; cut <= s.frame.size(); ++cut) {
      SCOPED_TRACE(cut);
      // The FLAP length still claims the whole frame; only `cut` bytes are there.
      RunCase(s, s.frame, cut, true);
      // The FLAP length agrees with the cut.
      if (cut >= kFlapHeaderSize) {
        ByteVector shorter(s.frame.begin(), s.frame.begin() + cut);
        PutBe16(shorter.data() + 4, uint16_t(cut - kFlapHeaderSize));
        RunCase(s, shorter, cut, true);
        // The FLAP length says `cut`, the bytes go on: nothing past the FLAP length is used.
        ByteVector claimsLess = s.frame;
        PutBe16(claimsLess.data() + 4, uint16_t(cut - kFlapHeaderSize));
        RunCase(s, claimsLess, claimsLess.size(), true);
      }
    }
  }
}

TEST(Malformed, EveryLengthLying) {
  // Each byte after the SNAC header in turn claims the most (0xFF) and the least (0x00);
  // that covers every length field, count and length byte in the samples.
  for (const Sample& s : Samples()) {
    SCOPED_TRACE(s.name);
    for (size_t at = 4; at < s.frame.size(); ++at) {
      if (at >= 6 && at < kSnacDataOffset) continue;  // the SNAC header picks the handler
      for (uint8_t value : {uint8_t(0xFF), uint8_t(0x00), uint8_t(0x80)}) {
        SCOPED_TRACE(at);
        ByteVector lying = s.frame;
        lying[at] = value;
        RunCase(s, lying, lying.size(), false);
      }
    }
  }
}

}  // namespace
