// Exact bytes of the connection's own frames (SOCKS4, login, close, sign-on, status) and the
// reading of the authorization server's reply.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "protocol/frame.h"
#include "protocol/login.h"
#include "protocol/socks4.h"
#include "protocol/status_frame.h"
#include "tests/native/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The left operand is taken by value, so a chain such as `head + data + tail` grows a temporary
// and the shared constants below stay as they are.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// No terminating zero is added: the strings built from this go into fields that carry their own
// length.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Type and length go out high byte first, and the length counts the value alone. Tlv(0x0001,
// Text("777")) gives 00 01 00 03 37 37 37. A value over 65535 bytes would have its length silently
// truncated to 16 bits.
Bytes Tlv(uint16_t type, const Bytes& value) {
  Bytes out = {uint8_t(type >> 8), uint8_t(type), uint8_t(value.size() >> 8), uint8_t(value.size())};
  return out + value;
}

// A server frame on `channel` around `payload`.
Bytes Flap(uint8_t channel, const Bytes& payload) {
  // The sequence number 12 34 is arbitrary; no expectation here depends on it. The length field
  // counts the payload without the six header bytes.
  Bytes out = {0x2A, channel, 0x12, 0x34, uint8_t(payload.size() >> 8), uint8_t(payload.size())};
  return out + payload;
}

// A server's SNAC(family, subtype) with `data`.
Bytes Snac(uint16_t family, uint16_t subtype, const Bytes& data, uint16_t flags = 0) {
  // The header is ten bytes: family, subtype, flags and a four-byte request number, here 9.
  // Setting 0x8000 in `flags` only announces an optional block; the caller must put that block,
  // led by its two-byte length, at the front of `data`.
  Bytes head = {uint8_t(family >> 8),
                uint8_t(family),
                uint8_t(subtype >> 8),
                uint8_t(subtype),
                uint8_t(flags >> 8),
                uint8_t(flags),
                0,
                0,
                0,
                9};
  return Flap(2, head + data);
}

// The bytes count up from `first` and wrap after 255, so neighbours always differ and a copy
// shifted by one byte cannot compare equal. Filled(256, 7) runs from 07 up to FF and then from 00
// to 06.
Bytes Filled(size_t n, uint8_t first = 0) {
  Bytes out(n);
  for (size_t i = 0; i < n; ++i) out[i] = uint8_t(first + i);
  return out;
}

}  // namespace

// 5190 is 0x1446 and must leave as 14 46; 1080 is 0x0438 and must leave as 04 38. The ninth byte
// is the zero that ends an empty user name, without which a SOCKS4 proxy would go on waiting for
// the rest of the request.
TEST(Socks4, RequestCarriesPortAndAddressInNetworkOrder) {
  uint8_t request[kSocks4RequestSize];
  BuildSocks4Request(request, 0x0A000001, 5190);  // 10.0.0.1
  EXPECT_EQ(Bytes(request, request + 9), Hex("04 01 14 46 0A 00 00 01 00"));
  BuildSocks4Request(request, 0xC0A80001, 1080);  // 192.168.0.1
  EXPECT_EQ(Bytes(request, request + 9), Hex("04 01 04 38 C0 A8 00 01 00"));
}

// Only 0x5A in the second byte grants the request. The first byte may be 0 or 4, and the six port
// and address bytes may hold anything, as the first and last replies show.
TEST(Socks4, OnlyTheStatusByteDecides) {
  const uint8_t granted[8] = {0x00, 0x5A, 1, 2, 3, 4, 5, 6};
  const uint8_t refused[8] = {0x00, 0x5B, 0, 0, 0, 0, 0, 0};
  const uint8_t oddVersion[8] = {0x04, 0x5A, 0, 0, 0, 0, 0, 0};
  EXPECT_TRUE(Socks4Granted(granted));
  EXPECT_FALSE(Socks4Granted(refused));
  EXPECT_TRUE(Socks4Granted(oddVersion));
}

namespace {
// Nine bytes: a four-byte TLV header and five digits. Tests that use this constant must build
// their frames for "12345".
const Bytes kUinTlv = Tlv(0x0001, Text("12345"));
// The identity that ends both kinds of login request, 105 bytes in all: 55 for the text TLV and 50
// for the eight fixed ones. The sizes expected below are built on this number, so a change here
// moves all of them.
const Bytes kLoginTail = Tlv(0x0003, Text("ICQ Inc. - Product of ICQ (TM).2002a.5.37.1.3728.85")) +
                         Hex("0016 0002 010A  0017 0002 0005  0018 0002 0025  0019 0002 0001"
                             "001A 0002 0E90  0014 0004 00000055  000F 0002 656E  000E 0002 7573");
}  // namespace

TEST(LoginFrame, FiveDigitUinAndThreeCharacterPassword) {
  uint8_t buffer[kLoginScratchSize];
  size_t size = BuildLoginFrame("12345", "abc", buffer, sizeof buffer);
  // 131 = 6 for the FLAP header + 4 for the version + 9 for the Uin TLV + 7 for the password TLV +
  // 105 for the tail. The FLAP length leaves out its own header: 125, or 0x7D.
  ASSERT_EQ(size, 131u);
  // Bytes 2 and 3 of the expected frame are copied from the built one. They hold a sequence number
  // from a process-wide counter, whose value depends on the tests that ran before.
  Bytes frame(buffer, buffer + size);
  // 'a','b','c' XOR F3 26 81.
  Bytes expected = Hex("2A 01") + Bytes(buffer + 2, buffer + 4) + Hex("00 7D  00000001") +
                   Tlv(0x0001, Text("12345")) + Tlv(0x0002, Hex("92 44 E2")) + kLoginTail;
  EXPECT_EQ(frame, expected);
}

TEST(LoginFrame, EmptyPasswordAndRoastedZeroByte) {
  uint8_t buffer[kLoginScratchSize];
  size_t size = BuildLoginFrame("777", "", buffer, sizeof buffer);
  // 123 is the size with no Uin digits and no password: 6 + 4 + 4 + 4 + 105. Each digit and each
  // password character then adds one byte.
  ASSERT_EQ(size, 123u + 3u);
  // An empty password still sends its TLV, with length zero. The Uin TLV takes bytes 10 to 16, the
  // empty password TLV 17 to 20, and the tail starts at 21.
  EXPECT_EQ(Bytes(buffer + 10, buffer + 21), Tlv(0x0001, Text("777")) + Hex("0002 0000"));
  EXPECT_EQ(Bytes(buffer + 21, buffer + size), kLoginTail);

  // '9' is the table byte at position 4: it roasts to zero and still counts.
  size = BuildLoginFrame("777", "abcd9", buffer, sizeof buffer);
  ASSERT_EQ(size, 123u + 3u + 5u);
  // The roasted bytes can contain a zero, so the TLV's length has to come from the plain password.
  // Searching the roasted bytes for a terminator would give 4 here instead of 5.
  EXPECT_EQ(Bytes(buffer + 17, buffer + 26), Hex("0002 0005 92 44 E2 A0 00"));
}

TEST(LoginFrame, RoastingWrapsEvery16BytesAndLeavesThePasswordAlone) {
  const char password[] = "AAAAAAAAAAAAAAAAA";  // 17 bytes
  // Exactly as long as the password: the roasted form has no terminator, so a write of one would
  // land outside the array.
  uint8_t out[17];
  RoastPassword(password, 17, out);
  // With 17 equal letters the output shows the table itself. The 17th byte, B2, equals the first
  // because position 16 takes table byte 0 again.
  EXPECT_EQ(Bytes(out, out + 17), Hex("B2 67 C0 85 78 C7 9A D3 30 E2 F8 A7 12 3B D4 3D B2"));
  EXPECT_STREQ(password, "AAAAAAAAAAAAAAAAA");
}

TEST(LoginFrame, TextsLongerThanTheSettingsHoldAreCutAt15And16) {
  uint8_t buffer[kLoginScratchSize];
  size_t size = BuildLoginFrame("12345678901234567", "pppppppppppppppppp", buffer, sizeof buffer);
  // 154 = 123 + 15 + 16: a 17-digit Uin loses two digits and an 18-character password loses two
  // characters.
  EXPECT_EQ(size, 154u);
  // Offset 12 is the length field of the Uin TLV, which starts at 10. With 15 digits that TLV ends
  // at 28, so the password TLV starts at 29.
  EXPECT_EQ(GetBe16(buffer + 12), 15u);
  EXPECT_EQ(Bytes(buffer + 29, buffer + 33), Hex("0002 0010")) << "the whole 16-character password";
  // 123 + 1 + 1 = 125 bytes are needed. A buffer one byte short yields 0 instead of a shortened
  // frame, so callers must check for 0 before sending.
  EXPECT_EQ(size_t(BuildLoginFrame("1", "p", buffer, 124)), 0u);  // needs 125
}

// The MD5 login: the opening frame, the key request, the digest and the login request that
// carries it with the same identity as the LoginFrame.
TEST(Md5Login, OpeningFrameAndKeyRequest) {
  uint8_t frame[kFlapVersionFrameSize];
  BuildFlapVersionFrame(frame);
  EXPECT_EQ(Bytes(frame, frame + sizeof frame),
            Hex("2A 01") + Bytes(frame + 2, frame + 4) + Hex("0004 00000001"));
  uint8_t buffer[kLoginScratchSize];
  size_t size = BuildKeyRequestFrame("12345", buffer, sizeof buffer);
  // The length 0x13 is 19: ten bytes of SNAC header and nine of Uin TLV. With the six bytes of
  // FLAP header the frame is 25 bytes, hence the refusal at 24 below.
  EXPECT_EQ(Bytes(buffer, buffer + size),
            Hex("2A 02") + Bytes(buffer + 2, buffer + 4) + Hex("0013  0017 0006 0000 00000006") + kUinTlv);
  EXPECT_NE(GetBe16(frame + 2), GetBe16(buffer + 2)) << "each frame takes a sequence number";
  size = BuildKeyRequestFrame("1234567890123456789", buffer, sizeof buffer);
  // Offset 16 is the first byte after the FLAP and SNAC headers, where the Uin TLV begins. The cut
  // at 15 has to match the one in BuildLoginFrame, or the two logins would name different accounts
  // for the same long text.
  EXPECT_EQ(Bytes(buffer + 16, buffer + 20), Hex("0001 000F")) << "the Uin cut at 15";
  EXPECT_EQ(BuildKeyRequestFrame("12345", buffer, 24), 0u);  // needs 25
}

// The key is counted bytes, not a string: `key255` begins with a zero byte, and the second case
// has no key at all. The password is a C string of which at most 16 characters count, so one case
// has exactly 16 and another 20.
TEST(Md5Login, TheDigestOfKeyPasswordAndTheFixedText) {
  const Bytes key255 = Filled(255);
  const struct {
    Bytes key;
    const char* password;
    const char* digest;
  } cases[] = {
      {Text("1234567890"), "abc", "63403844d552275cc2d4b87f62c2478b"},
      {{}, "secret", "641aeadcd5b45bbb17ac6e801ea93f51"},
      {key255, "abcdefghijklmnop", "bf14382a4ee871db60e87ff921aef89b"},
      {Text("key"), "abcdefghijklmnopqrst", "13c278580289bb8da0532c7dd1ca3738"},  // cut at 16
  };
  for (const auto& c : cases) {
    uint8_t digest[16];
    // `data()` of the empty key may be null, so PasswordDigest has to accept a null key when its
    // size is zero.
    PasswordDigest(c.key.data(), c.key.size(), c.password, digest);
    EXPECT_EQ(Bytes(digest, digest + 16), Hex(c.digest)) << c.password << ", key of " << c.key.size();
  }
}

TEST(Md5Login, TheLoginRequestCarriesTheDigestAndTheIdentity) {
  uint8_t buffer[kLoginScratchSize];
  // The same key and password as the first digest case above, so the digest expected in the frame
  // is already proved there.
  const Bytes key = Text("1234567890");
  size_t size = BuildMd5LoginFrame("12345", "abc", key.data(), key.size(), buffer, sizeof buffer);
  // 150 = 6 + 10 for the two headers + 9 for the Uin + 20 for the digest TLV + 105 for the tail.
  // The digest has a fixed size, so the password's length does not change the frame's.
  ASSERT_EQ(size, 150u);
  EXPECT_EQ(Bytes(buffer, buffer + size),
            Hex("2A 02") + Bytes(buffer + 2, buffer + 4) + Hex("0090  0017 0002 0000 00000002") + kUinTlv +
                Tlv(0x0025, Hex("63403844d552275cc2d4b87f62c2478b")) + kLoginTail);
  EXPECT_EQ(BuildMd5LoginFrame("12345", "abc", key.data(), key.size(), buffer, 149), 0u);
}

// The key's own two-byte length decides where it ends. In 0002 AABB CCDD the key is AA BB and the
// rest is ignored, while 0005 AABB is refused because only two of five bytes are there. With flag
// 0x8000, the block 0002 0102 is stepped over first and the key is EE. The case cut short
// announces 0x20 = 32 bytes of payload but has four.
TEST(Md5Login, TheKeyIsReadWithinItsFrame) {
  const Bytes key255 = Filled(255, 1);
  const struct {
    const char* name;
    Bytes frame;
    bool ok;
    Bytes key;
  } cases[] = {
      {"digits", Snac(0x17, 0x07, Hex("000A") + Text("1234567890")), true, Text("1234567890")},
      {"empty", Snac(0x17, 0x07, Hex("0000")), true, {}},
      {"255 bytes", Snac(0x17, 0x07, Hex("00FF") + key255), true, key255},
      {"bytes after the key", Snac(0x17, 0x07, Hex("0002 AABB CCDD")), true, Hex("AABB")},
      {"after an optional block", Snac(0x17, 0x07, Hex("0002 0102  0001 EE"), 0x8000), true, Hex("EE")},
      {"a key running past the frame", Snac(0x17, 0x07, Hex("0005 AABB")), false, {}},
      {"no length", Snac(0x17, 0x07, Hex("00")), false, {}},
      {"another SNAC", Snac(0x17, 0x03, Hex("0001 AA")), false, {}},
      {"another channel", Flap(4, Hex("0017 0007 0000 00000000 0001 AA")), false, {}},
      {"cut short", Hex("2A 02 00 01 00 20 0017 0007"), false, {}},
  };
  for (const auto& c : cases) {
    const uint8_t* key = nullptr;
    // Neither start value could pass for a result: a success that forgot to set the size or the
    // pointer would fail loudly. After a refusal neither is looked at, so callers may not rely on
    // them then.
    size_t keySize = 9999;
    EXPECT_EQ(ParseKeyReply(c.frame.data(), c.frame.size(), key, keySize), c.ok) << c.name;
    if (c.ok) {
      EXPECT_EQ(Bytes(key, key + keySize), c.key) << c.name;
    }
  }
}

TEST(CloseFrame, IsTheBareChannel4Header) {
  uint8_t frame[kCloseFrameSize];
  BuildCloseFrame(frame);
  // The length is zero, so the six header bytes are the whole frame. The sequence number is
  // already in it when the builder returns, which is why it is copied from the frame.
  EXPECT_EQ(Bytes(frame, frame + 6), Hex("2A 04") + Bytes(frame + 2, frame + 4) + Hex("00 00"));
}

TEST(SignOnFrame, CarriesTheCookie) {
  Bytes cookie = Filled(256, 7);
  uint8_t buffer[kLoginScratchSize];
  size_t size = BuildSignOnFrame(cookie.data(), cookie.size(), buffer, sizeof buffer);
  // 270 = 6 + 4 + 4 + 256. The FLAP length is 264, or 01 08. A cookie of 256 bytes has the length
  // 01 00, so a builder that wrote only the low byte would announce an empty cookie.
  ASSERT_EQ(size, 270u);
  EXPECT_EQ(Bytes(buffer, buffer + size),
            Hex("2A 01") + Bytes(buffer + 2, buffer + 4) + Hex("01 08  00000001") + Tlv(0x0006, cookie));
  EXPECT_EQ(BuildSignOnFrame(cookie.data(), cookie.size(), buffer, 269), 0u);
}

TEST(StatusFrame, OnlyTheCodeChanges) {
  const struct {
    uint16_t code;
    const char* tail;
  } cases[] = {
      {0x0000, "00 00"},
      {0x0001, "00 01"},
      {0x0005, "00 05"},
      {0x0100, "01 00"},
  };
  for (const auto& c : cases) {
    uint8_t frame[kStatusFrameSize];
    // Filling with EE shows any byte the builder leaves unset, the two sequence bytes included:
    // they must come out as zero, not as leftovers.
    std::memset(frame, 0xEE, sizeof frame);
    BuildStatusFrame(frame, kChangeStatusFlags, c.code);
    // The length 0x12 is 18: ten bytes of SNAC header and eight of TLV 6. The TLV's four-byte
    // value is the flags word 0002 followed by the status code, high byte first.
    EXPECT_EQ(Bytes(frame, frame + 24),
              Hex("2A 02 0000 0012  0001 001E 0000 0000001E  0006 0004 0002") + Hex(c.tail))
        << c.code;
  }
}

namespace {

// 256 bytes need both bytes of the TLV length (01 00), so a reader that used only the low byte
// would find an empty cookie.
const Bytes kCookie256 = Filled(256, 0x40);
const Bytes kAddressTlv = Tlv(0x0005, Text("10.0.0.1:5190"));

// Cases that must be refused leave `host`, `port` and `cookieSize` at their defaults; the loop
// never compares them.
struct ReplyCase {
  const char* name;
  Bytes reply;
  bool ok;
  const char* host = nullptr;
  uint32_t port = 0;
  size_t cookieSize = 0;
};

}  // namespace

TEST(LoginReply, FoundByTypeAndBounded) {
  // 26 letters and ":5190" make 31 characters, the longest address accepted. The refused case uses
  // 27 letters, which makes 32.
  const Bytes address31 = Text(std::string(26, 'h') + ":5190");
  // The address and the cookie are both required, in either order, and the first address wins over
  // a later one. The text is split at its colon: "h:" is accepted with port 0, but a text without
  // a colon is refused. An empty cookie is accepted; a missing one is not. The largest cookie is
  // 0xFFFF - 11 bytes because "h:1" takes 7 bytes with its header and the cookie's own header
  // takes 4, which fills the 16-bit FLAP length exactly.
  const ReplyCase cases[] = {
      {"usual order", Flap(4, kUinTlv + kAddressTlv + Tlv(6, kCookie256)), true, "10.0.0.1", 5190, 256},
      {"other order", Flap(4, Tlv(6, kCookie256) + kAddressTlv + kUinTlv), true, "10.0.0.1", 5190, 256},
      {"first TLV of 300 bytes", Flap(4, Tlv(1, Filled(300)) + kAddressTlv + Tlv(6, Hex("AA"))), true,
       "10.0.0.1", 5190, 1},
      {"unknown TLVs between", Flap(4, kUinTlv + Tlv(0x8E, Hex("00")) + kAddressTlv + Tlv(6, Hex("AA BB"))),
       true, "10.0.0.1", 5190, 2},
      {"first address wins", Flap(4, kAddressTlv + Tlv(5, Text("x:1")) + Tlv(6, Hex("AA"))), true, "10.0.0.1",
       5190, 1},
      {"address of 31", Flap(4, Tlv(5, address31) + Tlv(6, Hex("AA"))), true, "hhhhhhhhhhhhhhhhhhhhhhhhhh",
       5190, 1},
      {"host cut at the first colon", Flap(4, Tlv(5, Text("h:80")) + Tlv(6, Hex("AA"))), true, "h", 80, 1},
      {"empty port", Flap(4, Tlv(5, Text("h:")) + Tlv(6, Hex("AA"))), true, "h", 0, 1},
      {"empty cookie", Flap(4, kAddressTlv + Tlv(6, {})), true, "10.0.0.1", 5190, 0},
      {"cookie of 508", Flap(4, kAddressTlv + Tlv(6, Filled(508))), true, "10.0.0.1", 5190, 508},
      {"cookie of 509", Flap(4, kAddressTlv + Tlv(6, Filled(509))), true, "10.0.0.1", 5190, 509},
      {"the largest cookie a reply holds", Flap(4, Tlv(5, Text("h:1")) + Tlv(6, Filled(0xFFFF - 11))), true,
       "h", 1, 0xFFFF - 11},
      {"a long reply: the URL and news before the address",
       Flap(4,
            kUinTlv + Tlv(0x0004, Filled(700)) + Tlv(0x0054, Filled(300)) + kAddressTlv + Tlv(6, kCookie256)),
       true, "10.0.0.1", 5190, 256},
      {"after the MD5 login: SNAC(17,03)", Snac(0x17, 0x03, kUinTlv + kAddressTlv + Tlv(6, kCookie256)), true,
       "10.0.0.1", 5190, 256},
      {"SNAC(17,03), other order", Snac(0x17, 0x03, Tlv(6, kCookie256) + kAddressTlv + kUinTlv), true,
       "10.0.0.1", 5190, 256},
      {"SNAC(17,03) after an optional block",
       Snac(0x17, 0x03, Hex("0004 0001 0002") + kAddressTlv + Tlv(6, Hex("AA")), 0x8000), true, "10.0.0.1",
       5190, 1},
      {"refusal", Flap(4, kUinTlv + Tlv(4, Text("http://x")) + Tlv(8, Hex("00 05"))), false},
      {"no address", Flap(4, kUinTlv + Tlv(6, kCookie256)), false},
      {"no cookie", Flap(4, kUinTlv + kAddressTlv), false},
      {"address without colon", Flap(4, Tlv(5, Text("10.0.0.1")) + Tlv(6, Hex("AA"))), false},
      {"address of 32", Flap(4, Tlv(5, Text(std::string(27, 'h') + ":5190")) + Tlv(6, Hex("AA"))), false},
      {"SNAC(17,03) refusal", Snac(0x17, 0x03, kUinTlv + Tlv(4, Text("http://x")) + Tlv(8, Hex("00 05"))),
       false},
      {"another SNAC", Snac(0x17, 0x07, kAddressTlv + Tlv(6, Hex("AA"))), false},
      {"a channel-2 frame too short for its SNAC", Flap(2, Hex("0017 0003 0000")), false},
      {"empty frame", Flap(4, {}), false},
      {"header only, cut", Hex("2A 04 00 01 00"), false},
      {"nothing", {}, false},
  };
  for (const ReplyCase& c : cases) {
    LoginResult result;
    // The parser gets a result full of EE, so a host without its terminator, or a size or port
    // left unset, shows up in the comparisons below instead of passing on a lucky zero.
    std::memset(&result, 0xEE, sizeof result);
    bool ok = ParseLoginReply(c.reply.data(), c.reply.size(), result);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (!ok || !c.ok) continue;
    EXPECT_STREQ(result.SessionHost, c.host) << c.name;
    EXPECT_EQ(result.SessionPort, c.port) << c.name;
    EXPECT_EQ(result.LoginCookie.size, c.cookieSize) << c.name;
  }
}

TEST(LoginReply, TheCookieComesThroughWhole) {
  Bytes reply = Flap(4, kUinTlv + kAddressTlv + Tlv(6, kCookie256));
  LoginResult result;
  ASSERT_TRUE(ParseLoginReply(reply.data(), reply.size(), result));
  EXPECT_EQ(Bytes(result.LoginCookie.bytes, result.LoginCookie.bytes + 256), kCookie256);
}

TEST(LoginReply, NothingIsReadBeyondTheFrameOrWhatArrived) {
  Bytes whole = Flap(4, kUinTlv + kAddressTlv + Tlv(6, kCookie256));
  LoginResult result;
  // Every cut short of the whole frame is refused (the connection closed early); each copy is
  // exactly as long as what arrived, so the sanitizer sees any read past it.
  for (size_t held = 0; held < whole.size(); ++held) {
    std::vector<uint8_t> cut(whole.begin(), whole.begin() + long(held));
    // With `held` at 0 the vector is empty and its `data()` may be null, so the size must be
    // checked before the first byte is read.
    EXPECT_FALSE(ParseLoginReply(cut.data(), cut.size(), result)) << held;
  }
  // A TLV claiming more than the frame holds, though the bytes behind the frame would supply it.
  Bytes lying = Flap(4, kAddressTlv + Hex("0006 0010 AA BB")) + Filled(32);
  // The cookie TLV claims 0x10 = 16 bytes and the frame has two left. Checking against the number
  // of bytes that arrived would pass, as 32 more follow; only the FLAP length shows the claim is
  // false.
  EXPECT_FALSE(ParseLoginReply(lying.data(), lying.size(), result));
  // Bytes after a complete frame are not part of it.
  Bytes trailing = Flap(4, kAddressTlv + Tlv(6, Hex("AA"))) + Hex("0006 0001 BB");
  ASSERT_TRUE(ParseLoginReply(trailing.data(), trailing.size(), result));
  // The trailing bytes form a second, well-formed cookie TLV holding BB. A size of 1 and the byte
  // AA show that the walk over the TLVs ended with the frame.
  EXPECT_EQ(result.LoginCookie.size, 1u);
  EXPECT_EQ(result.LoginCookie.bytes[0], 0xAA);
}

TEST(KeepAliveFrame, IsTheBareChannel5HeaderLeftForTheSinkToStamp) {
  uint8_t frame[kCloseFrameSize];
  std::memset(frame, 0xEE, sizeof frame);
  BuildKeepAliveFrame(frame);
  // Unlike BuildCloseFrame, this builder leaves the sequence number zero. The EE fill proves that
  // the zeros are written and not just found there.
  EXPECT_EQ(Bytes(frame, frame + 6), Hex("2A 05 00 00 00 00"));
}

// The codes of a refusal and of the session server's goodbye, read from the frame's TLVs
// wherever they stand, and never past the frame or what arrived.
TEST(EndFrames, RefusalAndGoodbyeCodes) {
  const Bytes url = Tlv(0x0004, Text("http://x"));
  // Each frame goes through both readers, so a refusal must give goodbye 0 and a goodbye must give
  // the refusal kOther. Codes 1, 4 and 5 in TLV 8 mean a wrong login, 0x18 and 0x1D a rate limit,
  // and the rest kOther, as do a missing code, one of a single byte and a TLV that claims nine
  // bytes where two follow.
  const struct {
    const char* name;
    Bytes frame;
    LoginRefusal refusal;
    uint16_t goodbye;
  } cases[] = {
      {"wrong password", Flap(4, kUinTlv + url + Tlv(0x0008, Hex("00 05"))), LoginRefusal::kWrongLogin, 0},
      {"unknown Uin", Flap(4, kUinTlv + Tlv(0x0008, Hex("00 01"))), LoginRefusal::kWrongLogin, 0},
      {"bad Uin", Flap(4, Tlv(0x0008, Hex("00 04"))), LoginRefusal::kWrongLogin, 0},
      {"rate limit", Flap(4, kUinTlv + Tlv(0x0008, Hex("00 18"))), LoginRefusal::kRateLimited, 0},
      {"reconnecting too fast", Flap(4, Tlv(0x0008, Hex("00 1D"))), LoginRefusal::kRateLimited, 0},
      {"another code", Flap(4, Tlv(0x0008, Hex("00 11"))), LoginRefusal::kOther, 0},
      {"no code", Flap(4, kUinTlv + url), LoginRefusal::kOther, 0},
      {"a code of one byte", Flap(4, Tlv(0x0008, Hex("00"))), LoginRefusal::kOther, 0},
      {"a TLV running past the frame", Flap(4, Hex("00 08 00 09 00 05")), LoginRefusal::kOther, 0},
      {"signed on elsewhere", Flap(4, kUinTlv + Tlv(0x0009, Hex("00 01"))), LoginRefusal::kOther, 1},
      {"goodbye for another reason", Flap(4, Tlv(0x0009, Hex("00 02")) + url), LoginRefusal::kOther, 2},
      {"an empty goodbye", Flap(4, {}), LoginRefusal::kOther, 0},
      {"MD5 login, wrong password", Snac(0x17, 0x03, kUinTlv + url + Tlv(0x0008, Hex("00 05"))),
       LoginRefusal::kWrongLogin, 0},
      {"MD5 login, rate limit, code first", Snac(0x17, 0x03, Tlv(0x0008, Hex("00 18")) + kUinTlv),
       LoginRefusal::kRateLimited, 0},
      {"a code in another SNAC", Snac(0x17, 0x07, Tlv(0x0008, Hex("00 05"))), LoginRefusal::kOther, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ClassifyLoginRefusal(c.frame.data(), c.frame.size()), c.refusal) << c.name;
    EXPECT_EQ(GoodbyeCode(c.frame.data(), c.frame.size()), c.goodbye) << c.name;
  }
  // The code in bytes that did not all arrive, or beyond the FLAP length, is not read.
  const Bytes whole = Flap(4, Tlv(0x0009, Hex("00 01")));
  // The frame is 12 bytes long and its length field still says 6, but only 11 bytes are offered:
  // the low half of the code is missing, so the answer is 0 and not half a code.
  EXPECT_EQ(GoodbyeCode(whole.data(), whole.size() - 1), 0);
  Bytes shortLength = whole;
  // Byte 5 is the low byte of the FLAP length. Lowering it from 6 to 5 leaves the code's last byte
  // in the buffer but outside the frame.
  shortLength[5] = 5;
  EXPECT_EQ(GoodbyeCode(shortLength.data(), shortLength.size()), 0);
}
