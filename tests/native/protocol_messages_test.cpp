// Received messages, online and offline, into texts and authorization requests.
#include <gtest/gtest.h>

#include "tests/native/protocol_cases.h"
#include "tests/native/received_wide_cases.h"

namespace {

using Log = std::vector<std::string>;

ByteVector Fragment(uint8_t id, uint8_t version, const ByteVector& data) {
  return Bytes().U8(id).U8(version).Counted(data);
}
ByteVector TextFragment(const std::string& text, uint16_t charset = 0) {
  return Fragment(1, 1, Bytes().Be16(charset).Be16(0).Text(text));
}
// Two user-information TLVs, walked past by their count.
const ByteVector kUserInfo = Bytes().Tlv(0x0001, Hex("00 50")).Tlv(0x0006, Hex("00 00 00 00"));
// As a real server sends it: account dates in TLVs 0x0002 and 0x0005, the types of the
// message TLVs; only the TLV count tells them apart.
const ByteVector kUserInfoWithDates =
    Bytes().Tlv(0x0002, Hex("5F 00 00 01")).Tlv(0x0005, Hex("3A 00 00 02")).Tlv(0x0006, Hex("00 00 00 00"));

// SNAC(04,07) from `uin` on `channel`: cookie, channel, sender, warning level, the
// user-information TLVs (`infoCount` of them), then the message TLVs.
ByteVector Incoming(const std::string& uin, const ByteVector& messageTlvs, const ByteVector& info = kUserInfo,
                    uint16_t infoCount = 2, uint16_t channel = 1) {
  return Snac(0x0004, 0x0007,
              Bytes()
                  .Be32(0x11223344)
                  .Be32(0x55667788)
                  .Be16(channel)
                  .ByteCounted(uin)
                  .Be16(0)
                  .Be16(infoCount)
                  .Raw(info)
                  .Raw(messageTlvs));
}
ByteVector Plain(const std::string& uin, const ByteVector& fragments) {
  return Incoming(uin, Bytes().Tlv(0x0002, fragments));
}
// TLV 5: the Uin inside (not the sender), type, flags, length with NUL, text, NUL.
ByteVector TypedTlv(uint8_t type, const std::string& text) {
  return Bytes().Tlv(0x0005,
                     Bytes().Le32(99999999).U8(type).U8(0).Le16(uint16_t(text.size() + 1)).Text(text).U8(0));
}
ByteVector Typed(const std::string& uin, uint8_t type, const std::string& text) {
  return Incoming(uin, TypedTlv(type, text), kUserInfo, 2, 4);
}
// The authorization request image the dialog is given: a SNAC(13,18) head whose FLAP
// length is the image's own, the Uin, the reason length with NUL, the reason, NUL.
std::string AuthImage(const std::string& uin, const std::string& reason) {
  ByteVector tail = Bytes().ByteCounted(uin).Be16(uint16_t(reason.size() + 1)).Text(reason).U8(0);
  ByteVector image = Bytes()
                         .Raw(Hex("2A 02 00 00"))
                         .Be16(uint16_t(10 + tail.size()))
                         .Raw(Hex("00 13 00 18 00 00 00 01 00 18"))
                         .Raw(tail);
  return "authdialog " + HexOf(image);
}

const std::string kFields =
    "Ann\xFE"
    "A\xFE"
    "B\xFE"
    "ann@x\xFE"
    "1\xFE";

TEST(Messages, EachMessageIsRoutedByItsKind) {
  const struct {
    const char* name;
    ByteVector frame;
    Log log;
  } cases[] = {
      {"text after a capabilities fragment",
       Plain("22222", Bytes().Raw(Fragment(5, 1, Hex("01"))).Raw(TextFragment("Hello"))),
       {"text 22222 Hello"}},
      {"two text fragments, in order",
       Plain("22222", Bytes().Raw(TextFragment("one")).Raw(TextFragment("two"))),
       {"text 22222 one", "text 22222 two"}},
      {"no text fragment", Plain("22222", Fragment(5, 1, Hex("01 06"))), {}},
      {"neither message TLV", Incoming("22222", Bytes().Tlv(0x000B, Hex("00 00"))), {}},
      {"date TLVs in the user information are not the message",
       Incoming("22222", Bytes().Tlv(0x0002, TextFragment("Hello")), kUserInfoWithDates, 3),
       {"text 22222 Hello"}},
      {"user information running past the frame",
       Incoming("22222", Bytes().Tlv(0x0002, TextFragment("Hello")), kUserInfo, 9),
       {}},
      {"typed message on the plain channel", Incoming("22222", TypedTlv(1, "Hi")), {}},
      {"plain text on the typed channel",
       Incoming("22222", Bytes().Tlv(0x0002, TextFragment("Hello")), kUserInfo, 2, 4),
       {}},
      {"rendezvous data on channel 2, shaped like both message TLVs",
       Incoming("22222", Bytes().Raw(TypedTlv(1, "junk")).Tlv(0x0002, TextFragment("junk")), kUserInfo, 2, 2),
       {}},
      {"the plain channel's text after a typed TLV",
       Incoming("22222", Bytes().Raw(TypedTlv(1, "typed")).Tlv(0x0002, TextFragment("plain"))),
       {"text 22222 plain"}},
      {"the typed channel's text after a plain TLV",
       Incoming("22222", Bytes().Tlv(0x0002, TextFragment("plain")).Raw(TypedTlv(1, "typed")), kUserInfo, 2,
                4),
       {"text 22222 typed"}},
      {"typed plain text: the sender is the SNAC's", Typed("22222", 1, "Hi"), {"text 22222 Hi"}},
      {"authorization request with a reason",
       Typed("22222", 6, kFields + "please add me"),
       {AuthImage("22222", "please add me")}},
      {"authorization request with a UTF-8 reason, handed on as it came for the window to read",
       Typed("22222", 6, kFields + "J\xC3\xBCrgen"),
       {AuthImage("22222", "J\xC3\xBCrgen")}},
      {"authorization request ending after its fifth separator",
       Typed("22222", 6, kFields),
       {AuthImage("22222", "")}},
      {"authorization request with four separators",
       Typed("22222", 6,
             "a\xFE"
             "b\xFE"
             "c\xFE"
             "d\xFE"
             "e"),
       {AuthImage("22222", "")}},
      {"type 4",
       Typed("22222", 4,
             "http://x\xFE"
             "url"),
       {}},
      {"type 7", Typed("22222", 7, "no"), {}},
      {"type 12", Typed("22222", 12, ""), {}},
      {"offline plain text", OfflineMessageReply(55555, 1, "See you"), {"text 55555 See you @1715938200"}},
      {"offline authorization request",
       OfflineMessageReply(55555, 6, kFields + "hi"),
       {AuthImage("55555", "hi")}},
      {"offline type 4", OfflineMessageReply(55555, 4, "x"), {}},
      // A sender is a Uin only as 1 to 10 decimal digits within 32 bits: a screen name, an
      // empty sender or a number that would alias another contact goes to no conversation.
      {"a letter screen name", Plain("bob", TextFragment("hi")), {}},
      {"an empty sender", Plain("", TextFragment("hi")), {}},
      {"digits then letters", Plain("22222x", TextFragment("hi")), {}},
      {"a number past 32 bits", Plain("4294967296", TextFragment("hi")), {}},
      {"eleven digits", Plain("00000022222", TextFragment("hi")), {}},
      {"the largest Uin", Plain("4294967295", TextFragment("hi")), {"text 4294967295 hi"}},
  };
  ExpectEachFrameLogs(cases);
}

TEST(Messages, EveryPathReadsItsTextByTheOneRule) {
  // Typed and offline texts carry no character-set word: they are read as plain ones are.
  for (const ReceivedWideCase& c : ReceivedWideCases()) {
    SCOPED_TRACE(c.name);
    ProtocolHarness h;
    h.Dispatch(Plain("22222", TextFragment(c.bytes, c.charset)));
    if (c.charset == 0) {
      h.Dispatch(Typed("22222", 1, c.bytes));
      h.Dispatch(OfflineMessageReply(55555, 1, c.bytes));
    }
    const std::string shown = Utf8(c.shown.c_str());
    const std::string line = "text 22222 " + shown;
    const Log expected = c.charset == 0 ? Log{line, line, "text 55555 " + shown + " @1715938200"} : Log{line};
    EXPECT_EQ(h.frontend.log, expected);
  }
}

TEST(Messages, LongTextsAndReasonsAreNeverCut) {
  // As long as a frame lets them be: a plain text of 65000 bytes, the others somewhat shorter.
  std::string ascii, utf8;
  for (int i = 0; i < 65000; ++i) ascii += char('a' + i % 26);
  for (int i = 0; i < 20000; ++i) utf8 += i % 2 ? "\xC3\xA9" : "x";
  std::u16string wide;
  for (int i = 0; i < 20000; ++i) wide += i % 2 ? u'\u00E9' : u'x';
  ProtocolHarness h;
  h.Dispatch(Plain("22222", TextFragment(ascii)));
  h.Dispatch(Plain("22222", TextFragment(utf8)));
  h.Dispatch(Plain("22222", TextFragment(Utf16Be(wide), 2)));
  h.Dispatch(Typed("22222", 1, ascii.substr(0, 60000)));
  h.Dispatch(OfflineMessageReply(55555, 1, utf8));
  h.Dispatch(Typed("22222", 6, kFields + ascii.substr(0, 60000)));
  h.Dispatch(OfflineMessageReply(55555, 6, kFields + ascii.substr(0, 60000)));
  EXPECT_EQ(h.frontend.log,
            (Log{"text 22222 " + ascii, "text 22222 " + utf8, "text 22222 " + utf8,
                 "text 22222 " + ascii.substr(0, 60000), "text 55555 " + utf8 + " @1715938200",
                 AuthImage("22222", ascii.substr(0, 60000)), AuthImage("55555", ascii.substr(0, 60000))}));
}

TEST(Messages, EndOfOfflineMessagesDeletesThemOnce) {
  ProtocolHarness h;
  h.Dispatch(MetaReply(0x0042, Hex("00")));
  ASSERT_EQ(h.sink.frames.size(), 1u);
  EXPECT_EQ(h.sink.Unsequenced()[0], Hex("2A 02 00 00 00 18 00 15 00 02 00 00 00 02 00 01"
                                         "00 01 00 0A 08 00 15 CD 5B 07 3E 00 11 00"));
  EXPECT_TRUE(h.frontend.log.empty());
}

}  // namespace
