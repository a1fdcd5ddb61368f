// A typed text on its way out: the character set its frames carry, where a long text is cut,
// and that all the frames of one text reach the sink together or not at all.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "protocol/message_frame.h"
#include "tests/native/ansi_code_page.h"
#include "tests/native/hex.h"
#include "util/charset.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Records what it takes: each SendFrames call as one block (when `whole` says the sink takes
// blocks as they are, as the session's sink does) or, through the one-by-one default, each
// frame. Frames are stamped as they are taken; `refuseAt` refuses that frame and all after it.
struct RecordingSink : FrameSink {
  std::vector<Bytes> frames;
  // Counts every SendFrames call, the refused ones too, so a test can tell a text offered once
  // from one offered piece by piece.
  size_t blocks = 0;
  bool whole = false;
  int refuseAt = -1;
  bool SendFrame(const uint8_t* frame, size_t size) override {
    // The limit is compared with the number of frames already taken. With `refuseAt` at 1 the
    // first frame is taken and the second refused; the count then stays at 1, so later frames are
    // refused as well. The default of -1 refuses nothing.
    if (refuseAt >= 0 && int(frames.size()) >= refuseAt) return false;
    frames.emplace_back(frame, frame + size);
    // The frame handed in is const and may still have a zero sequence, so the stored copy is
    // stamped. A refused frame returned earlier and draws no number.
    StampSequence(frames.back().data());
    return true;
  }
  bool SendFrames(const uint8_t* all, size_t size, const SendReceipt* receipt) override {
    ++blocks;
    // The base class splits the block and calls back into SendFrame above, where `refuseAt` counts
    // single frames.
    if (!whole) return FrameSink::SendFrames(all, size, receipt);
    // In this mode any `refuseAt` from 0 up refuses the whole block before a frame is recorded or
    // stamped.
    if (refuseAt >= 0) return false;
    for (size_t at = 0; at < size;) {
      // The FLAP length at offset 4 leaves out the six header bytes. The loop relies on a block
      // made of whole frames; a wrong length would send it past the end.
      const size_t one = 6 + GetBe16(all + at + 4);
      SendFrame(all + at, one);
      at += one;
    }
    return true;
  }
};

struct Piece {
  uint16_t charset;
  Bytes text;
};

// The character set and the text bytes a MessageFrame carries, read through its own lengths.
Piece PieceOf(const Bytes& f) {
  // Byte 26 holds the number of Uin digits, after 6 + 10 bytes of headers, 8 of cookie and 2 of
  // channel. `p` is the first byte after the digits, so every later offset moves with the Uin: for
  // "1234" it is 31.
  const size_t p = 27 + f[26];
  // The fragment's length lies 11 bytes on: 4 of TLV header, 5 of capabilities and 2 of fragment
  // type. It also counts the four bytes of character set and subset, hence the - 4. A field of 00
  // 08 means four bytes of text, starting at p + 17.
  const size_t length = GetBe16(&f[p + 11]) - 4;
  return {GetBe16(&f[p + 13]), Bytes(f.begin() + p + 17, f.begin() + p + 17 + length)};
}

// High byte first for each unit. A surrogate pair is simply two units, so U+1F600 becomes D8 3D DE
// 00.
Bytes Utf16BeBytes(const std::u16string& text) {
  Bytes out;
  for (char16_t u : text) out.insert(out.end(), {uint8_t(u >> 8), uint8_t(u)});
  return out;
}

// Tells only whether a byte would start a two-byte character. Second bytes can fall in the same
// ranges, so the answer counts only for a byte known to begin a character, which means walking the
// text from its start.
bool ShiftJisLead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

TEST(MessageCharset, TheCharacterSetWordAndTheBytesGoWhereTheTextFragmentKeepsThem) {
  uint8_t buf[kMessageFrameMax];
  const Bytes text = Hex("04 16 00 78");  // "Жx" as UCS-2
  // Two units make four bytes of text: the frame is 60 bytes long, its FLAP length 0x36 = 54, TLV
  // 2's length 0x11 = 4 + 13, and the fragment's length 8 = 4 + 4.
  const size_t size = BuildMessageFrame(buf, sizeof buf, 1234, kCharsetUcs2, text.data(), text.size());
  const Bytes expected =
      Hex("2A 02 00 00 00 36  00 04 00 06 00 00 00 01 00 06  0F 6F 36 00 FF 0A 00 00  00 01  04 31 32 33 34"
          "00 02 00 11  05 01 00 01 01  01 01 00 08  00 02 00 00  04 16 00 78  00 03 00 00 00 06 00 00");
  EXPECT_EQ(HexOf(buf, size), HexOf(expected));
}

TEST(MessageCharset, EachTextLeavesInTheFormItNeedsAndSevenBitTextAsEver) {
  // The expected bytes FC and DF for the two German letters hold only under code page 1252; under
  // another page the same text could need another form.
  if (!AnsiIsWindows1252()) GTEST_SKIP() << "the ANSI code page here is not 1252";
  // Seven-bit text goes out as ASCII even to a contact that takes UCS-2. The same letter U+00FC
  // leaves as one byte FC or as 00 FC, depending on `takesUcs2`. Text the code page cannot express
  // goes as UCS-2 even when `takesUcs2` is false, since no other form keeps it intact.
  const struct {
    const char* name;
    std::u16string text;
    bool takesUcs2;
    uint16_t charset;
    Bytes bytes;
  } cases[] = {
      {"7-bit", u"hi", false, kCharsetAscii, Hex("68 69")},
      {"7-bit to a contact taking UCS-2", u"hi", true, kCharsetAscii, Hex("68 69")},
      {"Windows-1252", u"Gr\u00FC\u00DF", false, kCharset8Bit, Hex("47 72 FC DF")},
      {"Windows-1252 to a contact taking UCS-2", u"\u00FC", true, kCharsetUcs2, Hex("00 FC")},
      {"Cyrillic", u"\u041F\u0440", false, kCharsetUcs2, Hex("04 1F 04 40")},
      {"an emoji", u"\U0001F600", false, kCharsetUcs2, Hex("D8 3D DE 00")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingSink sink;
    ASSERT_TRUE(SendWideMessageText(sink, 12345678, c.text.data(), c.text.size(), c.takesUcs2));
    ASSERT_EQ(sink.frames.size(), 1u);
    EXPECT_EQ(PieceOf(sink.frames[0]).charset, c.charset);
    EXPECT_EQ(HexOf(PieceOf(sink.frames[0]).text), HexOf(c.bytes));
  }
  // A 7-bit text's frame is the one Tovi has always sent.
  RecordingSink sink;
  ASSERT_TRUE(SendWideMessageText(sink, 12345678, u"hi", 2, true));
  uint8_t old[kMessageFrameMax];
  const size_t size =
      BuildMessageFrame(old, sizeof old, 12345678, kCharsetAscii, reinterpret_cast<const uint8_t*>("hi"), 2);
  // The sink has stamped its copy, while BuildMessageFrame leaves the sequence zero. Clearing both
  // bytes lets the rest be compared exactly.
  sink.frames[0][2] = sink.frames[0][3] = 0;
  EXPECT_EQ(HexOf(sink.frames[0]), HexOf(old, size));
}

Bytes B(const std::string& s) { return Bytes(s.begin(), s.end()); }

TEST(MessageCut, ALongTextIsCutAfterItsLastSpaceAndNeverInsideACharacter) {
  std::string words;  // "word0001 word0002 ...": nine bytes a word with its space
  for (int i = 1; i <= 80; ++i)
    words += "word" + std::string(4 - std::to_string(i).size(), '0') + std::to_string(i) + " ";
  const std::string kanji = "\x82\xA0";  // one Shift-JIS character
  std::string kanjis;
  for (int i = 0; i < 300; ++i) kanjis += kanji;
  const std::u16string u254(254, u'a');
  // A piece holds at most 511 bytes, or 510 in UCS-2, where 511 would halve a unit. A longer text
  // is cut after the last space that fits, even when the piece becomes short: the kanji case stops
  // at 2 + 1 = 3 bytes. Without a space it is cut at the limit, moved back if a pair or a line
  // break would be split: 254 units and an emoji give 508, not 510. A text that fits whole is not
  // cut at its spaces.
  const struct {
    const char* what;
    uint16_t charset;
    Bytes text;
    LeadBytePredicate lead;
    size_t first;
  } cases[] = {
      // 56 whole words fit in 504 bytes; "word0057" starts the next piece.
      {"words: after the last space that fits", 0, B(words), nullptr, 504},
      {"a space as the last byte that fits", 0, B(std::string(510, 'a') + " tail"), nullptr, 511},
      {"no space: as much as fits", 0, B(std::string(600, 'x')), nullptr, 511},
      {"a space, then a line break across the limit", 0, B(std::string(509, 'a') + " \r\ntail"), nullptr,
       510},
      {"two-byte characters after a space", 0, B(kanji + " " + kanjis), ShiftJisLead, 3},
      {"UCS-2: whole units", 2, Utf16BeBytes(std::u16string(255, u'a') + u"bc"), nullptr, 510},
      {"UCS-2: a pair across the limit", 2, Utf16BeBytes(u254 + u"\U0001F600z"), nullptr, 508},
      {"UCS-2: a line break across the limit", 2, Utf16BeBytes(u254 + u"\r\nz"), nullptr, 508},
      {"UCS-2: after the last space", 2, Utf16BeBytes(u"ab " + std::u16string(300, u'\u0416')), nullptr, 6},
      {"UCS-2: a space as the last unit that fits", 2, Utf16BeBytes(u254 + u" z"), nullptr, 510},
      {"UCS-2 that fits whole", 2, Utf16BeBytes(std::u16string(255, u'\u0416')), nullptr, 510},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MessagePieceLength(c.charset, c.text.data(), c.text.size(), c.lead), c.first) << c.what;
  }
  // The second piece begins at byte 504 = 56 * 9 with a whole word; a 57th word would have ended
  // at 513, over the limit of 511.
  EXPECT_EQ(std::string(words.begin() + 504, words.begin() + 513), "word0057 ");
}

TEST(MessageCut, RandomUcs2TextsOfWordsPairsAndLineBreaksCutCleanly) {
  // Texts of whole characters: every piece holds whole characters only, at most 510 bytes;
  // a piece that holds a space ends with one unless the text ends with it; the pieces join to
  // the text.
  std::mt19937 random(7);
  const std::u16string units[] = {u"a", u"\u0416", u"\r\n", u"\U0001F600", u" ", u"\u65E5"};
  for (int round = 0; round < 200; ++round) {
    std::u16string text;
    std::vector<size_t> edges = {0};
    // Between 200 and 1099 units: the shortest texts fit in one frame of 255 units, the longest
    // need several.
    const size_t target = 200 + random() % 900;
    while (text.size() < target) {
      text += units[random() % std::size(units)];
      // Edges are kept in bytes, two for each unit, to compare directly with `at`. They only grow,
      // which the binary search below depends on.
      edges.push_back(2 * text.size());
    }
    const Bytes bytes = Utf16BeBytes(text);
    RecordingSink sink;
    ASSERT_TRUE(SendWideMessageText(sink, 42, text.data(), text.size(), true));
    size_t at = 0;
    for (size_t i = 0; i < sink.frames.size(); ++i) {
      const Piece piece = PieceOf(sink.frames[i]);
      ASSERT_EQ(piece.charset, kCharsetUcs2);
      ASSERT_FALSE(piece.text.empty());
      ASSERT_LE(piece.text.size(), 510u);
      ASSERT_TRUE(std::equal(piece.text.begin(), piece.text.end(), bytes.begin() + at));
      // `at` counts bytes and the text is in units, so both ends are halved. This must run before
      // `at` moves on, while it still marks the start of the piece.
      const bool hasSpace = std::find(text.begin() + at / 2, text.begin() + (at + piece.text.size()) / 2,
                                      u' ') != text.begin() + (at + piece.text.size()) / 2;
      at += piece.text.size();
      ASSERT_TRUE(std::binary_search(edges.begin(), edges.end(), at)) << at;
      // The last piece is exempt because it ends where the text ends. For the others, the unit
      // just before the cut has to be the space.
      if (hasSpace && at < bytes.size()) {
        ASSERT_EQ(text[at / 2 - 1], u' ') << at;
      }
    }
    ASSERT_EQ(at, bytes.size());
  }
}

TEST(MessageFrames, AllTheFramesOfOneTextGoToTheSinkAtOnce) {
  std::u16string text;
  for (int i = 0; i < 400; ++i) text += u"\u0416 ";  // 800 units: four UCS-2 pieces
  RecordingSink sink;
  sink.whole = true;
  ASSERT_TRUE(SendWideMessageText(sink, 777, text.data(), text.size(), false));
  EXPECT_EQ(sink.blocks, 1u);
  // The 255th unit is a letter, so each cut falls after the space before it, at 254 units. Three
  // such pieces take 762 units and the fourth the remaining 38.
  ASSERT_EQ(sink.frames.size(), 4u);
  Bytes joined;
  for (size_t i = 0; i < sink.frames.size(); ++i) {
    const Bytes piece = PieceOf(sink.frames[i]).text;
    joined.insert(joined.end(), piece.begin(), piece.end());
    if (i > 0) {
      // The cast keeps the comparison right when the counter wraps from 65535 to 0, since the
      // addition itself is done in int.
      EXPECT_EQ(GetBe16(&sink.frames[i][2]), uint16_t(GetBe16(&sink.frames[i - 1][2]) + 1));
    }
  }
  EXPECT_EQ(joined, Utf16BeBytes(text));

  RecordingSink refusing;
  refusing.whole = true;
  refusing.refuseAt = 0;
  EXPECT_FALSE(SendWideMessageText(refusing, 777, text.data(), text.size(), false));
  EXPECT_TRUE(refusing.frames.empty());
}

TEST(MessageFrames, ATextThatCannotBeCutIntoWholeFramesLeavesTheBufferAsItWas) {
  Growable<uint8_t, 1024> frames;
  const Bytes ucs2 = Utf16BeBytes(u"ab");
  // One good frame is put in first, so the failures below must preserve earlier content and not
  // merely leave an empty buffer.
  ASSERT_TRUE(BuildMessageFrames(frames, 5, kCharsetUcs2, ucs2.data(), ucs2.size(), nullptr));
  const Bytes before(frames.Items(), frames.Items() + frames.Count());
  // An odd UCS-2 length: the last byte is half a unit, and no frame may carry it.
  Bytes odd = Utf16BeBytes(std::u16string(300, u'x'));
  // 601 bytes: the first 510 could be cut without trouble, so the failure must not leave that
  // piece's frame behind in the buffer.
  odd.push_back('y');
  EXPECT_FALSE(BuildMessageFrames(frames, 5, kCharsetUcs2, odd.data(), odd.size(), nullptr));
  EXPECT_EQ(Bytes(frames.Items(), frames.Items() + frames.Count()), before);
  // An empty text counts as a failure here, whereas SendWideMessageText reports success for one
  // without calling the sink.
  EXPECT_FALSE(BuildMessageFrames(frames, 5, kCharsetAscii, ucs2.data(), 0, nullptr));
  EXPECT_EQ(frames.Count(), before.size());
}

TEST(MessageFrames, AnEmptyTextSendsNothingAndDrawsNoSequence) {
  RecordingSink sink;
  // Reading the counter also advances it, so the second read must give exactly one more if the
  // send between them drew nothing.
  const uint16_t before = NextSequence();
  EXPECT_TRUE(SendWideMessageText(sink, 12345678, u"", 0, false));
  EXPECT_EQ(sink.blocks, 0u);
  EXPECT_EQ(NextSequence(), uint16_t(before + 1));
}

TEST(FrameSink, TheDefaultHandsOnWholeFramesOneByOneAndStopsAtARefusal) {
  // The lengths 0A and 0B are exact: ten bytes of SNAC header, and in the second frame one byte FF
  // after it. The frames are 16 and 17 bytes long.
  const Bytes one = Hex("2A 02 00 00 00 0A 00 13 00 11 00 00 00 00 00 11");
  const Bytes two = Hex("2A 02 00 00 00 0B 00 13 00 12 00 00 00 00 00 11 FF");
  Bytes both = one;
  both.insert(both.end(), two.begin(), two.end());
  // The whole block is checked before its first frame is handed on, so a fault in the second frame
  // means that none goes. A refusal by SendFrame comes only during the handing over, so the first
  // frame stays taken. An empty block is reported as not taken.
  const struct {
    const char* what;
    Bytes frames;
    int refuseAt;
    bool taken;
    size_t handed;
  } cases[] = {
      {"two whole frames", both, -1, true, 2},
      {"the second refused", both, 1, false, 1},
      {"the last frame cut short: none", Bytes(both.begin(), both.end() - 1), -1, false, 0},
      {"bytes after the last frame: none",
       [&] {
         Bytes b = both;
         b.push_back(0x2A);
         return b;
       }(),
       -1, false, 0},
      {"no FLAP marker: none",
       [&] {
         Bytes b = both;
         // The index is the first byte of the second frame, so the first frame is still valid and
         // would have gone out without a check of the whole block.
         b[one.size()] = 0x2B;
         return b;
       }(),
       -1, false, 0},
      {"nothing at all", Bytes(), -1, false, 0},
  };
  for (const auto& c : cases) {
    RecordingSink sink;
    sink.refuseAt = c.refuseAt;
    // `whole` stays false, so this call reaches the default of the base class, which is what the
    // test is about.
    EXPECT_EQ(sink.SendFrames(c.frames.data(), c.frames.size(), nullptr), c.taken) << c.what;
    EXPECT_EQ(sink.frames.size(), c.handed) << c.what;
  }
}
