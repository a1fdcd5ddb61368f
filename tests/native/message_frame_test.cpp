// The MessageFrame on the wire and the cutting of long texts into frames.
#include "protocol/message_frame.h"

#include "util/charset.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// Takes frames as the session's sink does: several at once all or none.
struct RecordingSink : FrameSink {
  std::vector<Bytes> frames;
  bool refuse = false;  // takes nothing
  int handOvers = 0;
  const SendReceipt* receipt = nullptr;
  bool SendFrame(const uint8_t* frame, size_t size) override {
    frames.emplace_back(frame, frame + size);
    StampSequence(frames.back().data());
    return true;
  }
  bool SendFrames(const uint8_t* frames, size_t size, const SendReceipt* asked) override {
    ++handOvers;
    receipt = asked;
    return !refuse && FrameSink::SendFrames(frames, size, asked);
  }
};

// The text a MessageFrame carries, read back through its own length fields.
std::string TextOf(const Bytes& f) {
  const size_t n = f[26];
  const size_t p = 27 + n;
  const size_t length = GetBe16(&f[p + 11]) - 4;
  return std::string(f.begin() + p + 17, f.begin() + p + 17 + length);
}

bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

const uint8_t* BytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// The frames of an 8-bit text (the ANSI code page's bytes), cut as the sender cuts them.
std::vector<Bytes> FramesOf(const std::string& text, LeadBytePredicate lead) {
  Growable<uint8_t, 1024> all;
  std::vector<Bytes> frames;
  if (!BuildMessageFrames(all, 1, kCharset8Bit, BytesOf(text), text.size(), lead)) return frames;
  for (size_t at = 0; at < all.Count();) {
    const size_t size = 6 + GetBe16(all.Items() + at + 4);
    frames.emplace_back(all.Items() + at, all.Items() + at + size);
    at += size;
  }
  return frames;
}

}  // namespace

TEST(MessageFrame, TwoCharactersToAnEightDigitUin) {
  uint8_t buf[kMessageFrameMax];
  const size_t size = BuildMessageFrame(buf, sizeof buf, 12345678, kCharsetAscii, BytesOf("hi"), 2);
  const Bytes expected = {
      0x2A, 0x02, 0x00, 0x00, 0x00, 56,                            // FLAP, length 46 + 8 + 2
      0x00, 0x04, 0x00, 0x06, 0x00, 0x00, 0x00, 0x01, 0x00, 0x06,  // SNAC(04,06)
      0x0F, 0x6F, 0x36, 0x00, 0xFF, 0x0A, 0x00, 0x00,              // cookie
      0x00, 0x01,                                                  // channel 1
      8,    '1',  '2',  '3',  '4',  '5',  '6',  '7',  '8',         // the Uin
      0x00, 0x02, 0x00, 15,                                        // TLV 2, L + 13
      0x05, 0x01, 0x00, 0x01, 0x01,                                // capabilities
      0x01, 0x01, 0x00, 6,                                         // text fragment, L + 4
      0x00, 0x00, 0x00, 0x00,                                      // character set, subset
      'h',  'i',                                                   //
      0x00, 0x03, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00,              // empty TLVs 3 and 6
  };
  ASSERT_EQ(size, 62u);
  EXPECT_EQ(Bytes(buf, buf + size), expected);
}

TEST(MessageFrame, SizeFollowsUinDigitsAndTextLength) {
  struct Case {
    uint32_t uin;
    size_t length;
    size_t size;
  };
  const Case cases[] = {
      {0, 1, 54}, {9, 511, 564}, {4294967295u, 1, 63}, {4294967295u, 511, 573}, {100, 0, 0}, {100, 512, 0},
  };
  const std::string text(600, '\x80');  // high bytes go out untouched
  for (const Case& c : cases) {
    uint8_t buf[kMessageFrameMax];
    const size_t size = BuildMessageFrame(buf, sizeof buf, c.uin, kCharset8Bit, BytesOf(text), c.length);
    EXPECT_EQ(size, c.size) << c.uin << " " << c.length;
    if (size == 0) continue;
    EXPECT_EQ(GetBe16(buf + 4), size - 6);
    EXPECT_EQ(TextOf(Bytes(buf, buf + size)), text.substr(0, c.length));
  }
}

TEST(MessageFrame, NeverWritesPastTheBuffer) {
  uint8_t buf[80];
  std::fill(std::begin(buf), std::end(buf), 0xEE);
  EXPECT_EQ(BuildMessageFrame(buf, 61, 12345678, kCharsetAscii, BytesOf("hi"), 2), 0u);  // needs 62
  EXPECT_EQ(buf[61], 0xEE);
}

TEST(MessageText, LongTextLeavesInOrderedFramesThatJoinToTheInput) {
  std::string text;
  for (int i = 0; i < 1200; ++i) text += char('a' + i % 26);
  const std::u16string typed(text.begin(), text.end());
  RecordingSink sink;
  ASSERT_TRUE(SendWideMessageText(sink, 777, typed.data(), typed.size(), false));
  ASSERT_EQ(sink.frames.size(), 3u);
  std::string joined;
  for (size_t i = 0; i < sink.frames.size(); ++i) {
    joined += TextOf(sink.frames[i]);
    if (i > 0) {  // consecutive sequence numbers, in sending order
      EXPECT_EQ(GetBe16(&sink.frames[i][2]), uint16_t(GetBe16(&sink.frames[i - 1][2]) + 1));
    }
  }
  EXPECT_EQ(TextOf(sink.frames[0]).size(), 511u);
  EXPECT_EQ(TextOf(sink.frames[1]).size(), 511u);
  EXPECT_EQ(joined, text);
}

TEST(MessageText, CutsNeverSplitALineBreakOrATwoByteCharacter) {
  struct Case {
    const char* what;
    std::string text;
    LeadBytePredicate lead;
    size_t first;
  };
  const std::string a510(510, 'a');
  const std::string a509(509, 'a');
  const std::string kanji = "\x82\xA0";  // one Shift-JIS character
  const Case cases[] = {
      {"CR LF across the limit", a510 + "\r\n" + "tail", nullptr, 510},
      {"CR LF just inside", a509 + "\r\n" + "tail", nullptr, 511},
      {"lone CR at the limit", a510 + "\r" + "x" + "tail", nullptr, 511},
      {"lead byte at the limit", a510 + kanji + "tail", ShiftJisLead, 510},
      {"same bytes, single-byte page", a510 + kanji + "tail", nullptr, 511},
      {"character just inside", a509 + kanji + "tail", ShiftJisLead, 511},
      {"exactly 511", std::string(511, 'b'), nullptr, 511},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MessagePieceLength(kCharset8Bit, BytesOf(c.text), c.text.size(), c.lead), c.first) << c.what;
    std::string joined;
    for (const Bytes& f : FramesOf(c.text, c.lead)) joined += TextOf(f);
    EXPECT_EQ(joined, c.text) << c.what;
  }
}

TEST(MessageText, RandomTextsOfLineBreaksAndTwoByteCharactersCutCleanly) {
  // Texts built from whole units (letters, CR LF pairs, two-byte characters): every frame
  // must hold whole units only, at most 511 bytes, and the frames must join to the text.
  std::mt19937 random(5);
  const std::string units[] = {"a", "Z", "\r\n", "\x82\xA0", "\x93\xFA", " "};
  for (int round = 0; round < 200; ++round) {
    std::string text;
    std::vector<size_t> boundaries = {0};
    const size_t target = 500 + random() % 1600;
    while (text.size() < target) {
      text += units[random() % std::size(units)];
      boundaries.push_back(text.size());
    }
    const std::vector<Bytes> frames = FramesOf(text, ShiftJisLead);
    ASSERT_FALSE(frames.empty());
    size_t at = 0;
    for (const Bytes& f : frames) {
      const std::string piece = TextOf(f);
      ASSERT_FALSE(piece.empty());
      ASSERT_LE(piece.size(), kMessageTextMax);
      ASSERT_EQ(piece, text.substr(at, piece.size()));
      at += piece.size();
      ASSERT_TRUE(std::binary_search(boundaries.begin(), boundaries.end(), at)) << at;
    }
    ASSERT_EQ(at, text.size());
  }
}

// A text is handed over whole, its frames in one call: when the sink has no room for all of
// them, none goes and the caller keeps the whole text.
TEST(MessageText, IsTakenWholeOrNotAtAll) {
  const std::u16string text(1200, u'q');
  const SendReceipt receipt = {5, 77};
  RecordingSink taking;
  EXPECT_TRUE(SendWideMessageText(taking, 5, text.data(), text.size(), false, &receipt));
  EXPECT_EQ(taking.handOvers, 1);
  EXPECT_EQ(taking.frames.size(), 3u);
  EXPECT_EQ(taking.receipt, &receipt);
  RecordingSink refusing;
  refusing.refuse = true;
  EXPECT_FALSE(SendWideMessageText(refusing, 5, text.data(), text.size(), false));
  EXPECT_TRUE(refusing.frames.empty());
}
