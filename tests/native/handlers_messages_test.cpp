// Received messages, online and offline, into texts and authorization requests.
#include <gtest/gtest.h>

#include "tests/native/protocol_fakes.h"

namespace {

// The bytes after the version come from Counted, so a case can put fragments side by side in one
// TLV and the handler must step from one to the next to reach the text.
ByteVector Fragment(uint8_t id, uint8_t version, const ByteVector& data) {
  return Bytes().U8(id).U8(version).Counted(data);
}
// The text goes in as raw bytes behind a 16-bit charset and a 16-bit zero. Nothing is converted
// here, so a case that names charset 2 must pass two bytes per character itself, high byte first.
ByteVector TextFragment(const std::string& text, uint16_t charset = 0) {
  return Fragment(1, 1, Bytes().Be16(charset).Be16(0).Text(text));
}
// Two user-information TLVs, walked past by their count.
const ByteVector kUserInfo = Bytes().Tlv(0x0001, Hex("00 50")).Tlv(0x0006, Hex("00 00 00 00"));
// As a real server sends it: account dates in TLVs 0x0002 and 0x0005, the types of the
// message TLVs; only the TLV count tells them apart.
const ByteVector kUserInfoWithDates =
    Bytes().Tlv(0x0002, Hex("5F 00 00 01")).Tlv(0x0005, Hex("3A 00 00 02")).Tlv(0x0006, Hex("00 00 00 00"));

// SNAC(04,07) from `uin`: cookie, channel, sender, warning level, the user-information TLVs
// (`infoCount` of them), then the message TLVs.
ByteVector Incoming(const std::string& uin, const ByteVector& messageTlvs, const ByteVector& info = kUserInfo,
                    uint16_t infoCount = 2) {
  // The TLV count is passed apart from the TLVs, so a case can make the two disagree. With 9 over
  // the two TLVs of kUserInfo, the walk runs out of frame before it reaches the message. A caller
  // that passes other information must pass its count too, as kUserInfoWithDates does with 3.
  return Snac(0x0004, 0x0007,
              Bytes()
                  .Be32(0x11223344)
                  .Be32(0x55667788)
                  .Be16(1)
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
ByteVector Typed(const std::string& uin, uint8_t type, const std::string& text) {
  // The length counts the NUL, so "Hi" is sent as 3. The inner Uin differs from every sender used
  // here, so a handler that took it for the sender would fail the expected log.
  return Incoming(
      uin,
      Bytes().Tlv(0x0005,
                  Bytes().Le32(99999999).U8(type).U8(0).Le16(uint16_t(text.size() + 1)).Text(text).U8(0)));
}
// After the sender come the year, month, day, hour and minute, then the same type, flags and
// counted text as in Typed. The expected log lines hold no time, so these tests do not check the
// date.
ByteVector Offline(uint32_t uin, uint8_t type, const std::string& text) {
  return MetaReply(0x0041, Bytes()
                               .Le32(uin)
                               .Le16(2024)
                               .U8(5)
                               .U8(17)
                               .U8(9)
                               .U8(30)
                               .U8(type)
                               .U8(0)
                               .Le16(uint16_t(text.size() + 1))
                               .Text(text)
                               .U8(0));
}
// The authorization request image the dialog is given: a SNAC(13,18) head whose FLAP
// length is the image's own, the Uin, the reason length with NUL, the reason, NUL.
std::string AuthImage(const std::string& uin, const std::string& reason) {
  // The tail is laid out first because its size goes into the head before it.
  ByteVector tail = Bytes().ByteCounted(uin).Be16(uint16_t(reason.size() + 1)).Text(reason).U8(0);
  // The length covers the ten bytes of the SNAC head and the tail, but not the six bytes before
  // them. For "22222" and "hi" the tail is 1 + 5 + 2 + 2 + 1 = 11 bytes, the length 21 and the
  // whole image 27 bytes.
  ByteVector image = Bytes()
                         .Raw(Hex("2A 02 00 00"))
                         .Be16(uint16_t(10 + tail.size()))
                         .Raw(Hex("00 13 00 18 00 00 00 01 00 18"))
                         .Raw(tail);
  return "authdialog " + HexOf(image);
}

// Five fields, each closed by 0xFE, so whatever a case appends is the reason. The literal is split
// after each \xFE because a hexadecimal escape takes in every hexadecimal digit that follows:
// "\xFEA" would be a single escape.
const std::string kFields =
    "Ann\xFE"
    "A\xFE"
    "B\xFE"
    "ann@x\xFE"
    "1\xFE";

TEST(Messages, EachMessageIsRoutedByItsKind) {
  using Log = std::vector<std::string>;
  // The UCS-2 strings state their length because they hold zero bytes, at which a plain literal
  // would end. In the first, the unit 0x20AC is expected as the single byte 0x80, while 0x00FC and
  // 0x00DF keep their low byte.
  const struct {
    const char* name;
    ByteVector frame;
    // The whole log is compared, so order counts and an extra call fails the case. An empty log
    // means the message is dropped without reaching the frontend.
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
      {"UCS-2 text",
       Plain("22222", TextFragment(std::string("\0G\0r\0\xFC\0\xDF\0e\x20\xAC", 12), 2)),
       {"text 22222 Gr\xFC\xDF"
        "e\x80"}},
      {"UCS-2 text ends at a zero unit",
       Plain("22222", TextFragment(std::string("\0O\0K\0\0\0X", 8), 2)),
       {"text 22222 OK"}},
      {"high bytes that are not UTF-8 handed on",
       Plain("22222", TextFragment("Caf\xE9", 3)),
       {"text 22222 Caf\xE9"}},
      {"typed plain text: the sender is the SNAC's", Typed("22222", 1, "Hi"), {"text 22222 Hi"}},
      {"authorization request with a reason",
       Typed("22222", 6, kFields + "please add me"),
       {AuthImage("22222", "please add me")}},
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
      {"offline plain text", Offline(55555, 1, "See you"), {"text 55555 See you"}},
      {"offline authorization request", Offline(55555, 6, kFields + "hi"), {AuthImage("55555", "hi")}},
      {"offline type 4", Offline(55555, 4, "x"), {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh harness for each case keeps one case's log and frames out of the next.
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, c.log);
    // None of these messages may be answered with a frame, not even the dropped ones.
    EXPECT_TRUE(h.sink.frames.empty());
  }
}

TEST(Messages, LongTextsAreCutAtTheirBuffers) {
  ProtocolHarness h;
  // Longer than both limits below, so each cut is really made.
  const std::string longText(3000, 'x');
  h.Dispatch(Plain("22222", TextFragment(longText)));
  h.Dispatch(Typed("22222", 6, kFields + longText));
  ASSERT_EQ(h.frontend.log.size(), 2u);
  EXPECT_EQ(h.frontend.log[0], "text 22222 " + longText.substr(0, 1023));
  // The image fills its 1024 bytes exactly: 16 + 1 + 5 + 2 + reason + NUL.
  const std::string reason = longText.substr(0, 1024 - 16 - 1 - 5 - 2 - 1);
  // The reason keeps 999 characters. The tail is then 1008 bytes and the length in the head 1018,
  // so the image must state the length of the cut reason, not of the one received.
  EXPECT_EQ(h.frontend.log[1], AuthImage("22222", reason));
}

TEST(Messages, EndOfOfflineMessagesDeletesThemOnce) {
  ProtocolHarness h;
  h.Dispatch(MetaReply(0x0042, Hex("00")));
  ASSERT_EQ(h.sink.frames.size(), 1u);
  // The lengths nest: 0x18 counts the 24 bytes after it, 0x0A the 10 bytes of the TLV, and the
  // little-endian 8 the bytes that follow it. A change to the request must keep all three in step.
  EXPECT_EQ(h.sink.Unsequenced()[0], Hex("2A 02 00 00 00 18 00 15 00 02 00 00 00 02 00 01"
                                         "00 01 00 0A 08 00 15 CD 5B 07 3E 00 11 00"));
  EXPECT_TRUE(h.frontend.log.empty());
}

}  // namespace
