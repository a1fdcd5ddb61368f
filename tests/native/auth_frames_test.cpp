// Authorization frames: exact bytes of the three sent frames, and the reading of received
// requests and answers, including frames whose lengths claim more than the frame holds.
#include "protocol/auth_frames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/native/builder_cases.h"

namespace {

// The FLAP length in bytes 4 and 5 is the whole size less its 6-byte header: 26 bytes give 0x14,
// 28 give 0x16. A size is 6 + 10 for the two heads, 1 for the digit count, the digits, then the
// tail: 2 bytes for a future grant, 4 for a request, 5 for a reply with its grant byte first. So a
// reply to Uin 0 takes 16 + 1 + 1 + 5 = 23 bytes, with FLAP length 0x11.
const BuilderCase kSent[] = {
    {"future grant, seven digits: 26 bytes",
     [](uint8_t* b, size_t c) { return BuildFutureAuthFrame(b, c, 1234567); },
     "2A 02 00 00 00 14  00 13 00 14 00 00 00 01 00 14  07 31 32 33 34 35 36 37  00 00"},
    {"request, seven digits: 28 bytes",
     [](uint8_t* b, size_t c) { return BuildAuthRequestFrame(b, c, 1234567); },
     "2A 02 00 00 00 16  00 13 00 18 00 00 00 01 00 18  07 31 32 33 34 35 36 37  00 00 00 00"},
    {"reply granted, six digits: 28 bytes",
     [](uint8_t* b, size_t c) { return BuildAuthReplyFrame(b, c, 123456, true); },
     "2A 02 00 00 00 16  00 13 00 1A 00 00 00 01 00 1A  06 31 32 33 34 35 36  01 00 00 00 00"},
    {"reply refused", [](uint8_t* b, size_t c) { return BuildAuthReplyFrame(b, c, 123456, false); },
     "2A 02 00 00 00 16  00 13 00 1A 00 00 00 01 00 1A  06 31 32 33 34 35 36  00 00 00 00 00"},
    {"reply to Uin 0 writes the digit 0",
     [](uint8_t* b, size_t c) { return BuildAuthReplyFrame(b, c, 0, true); },
     "2A 02 00 00 00 11  00 13 00 1A 00 00 00 01 00 1A  01 30  01 00 00 00 00"},
    {"request to the largest Uin, ten digits",
     [](uint8_t* b, size_t c) { return BuildAuthRequestFrame(b, c, 4294967295u); },
     "2A 02 00 00 00 19  00 13 00 18 00 00 00 01 00 18  0A 34 32 39 34 39 36 37 32 39 35"
     "00 00 00 00"},
};

// The buffer is exactly kAuthFrameCapacity, so that constant must have room for the 31 bytes of
// the request to a ten-digit Uin.
TEST(AuthFramesSent, ExactBytes) { ExpectBuilt<kAuthFrameCapacity>(kSent); }

TEST(AuthFramesSent, TooSmallABufferBuildsNothing) {
  uint8_t buf[kAuthFrameCapacity];
  // One byte short of the 28 this reply needs: 16 + 1 + 6 + 5. The future grant below is likewise
  // offered 25 for its 26. A refusal is a returned size of 0.
  EXPECT_EQ(BuildAuthReplyFrame(buf, 27, 123456, true), 0u);
  EXPECT_EQ(BuildFutureAuthFrame(buf, 25, 1234567), 0u);
}

struct ReadCase {
  const char* name;
  // Chooses the reader: ReadAuthReply when true, ReadAuthRequest when false. The request reader
  // also gets a frame of subtype 0x18, not only 0x19.
  bool reply;
  // The frame as held; only 6 + its FLAP length of it may be read. A copy of exactly this
  // size is handed over, so the sanitizer sees any read beyond it.
  const char* frame;
  // The digits as text, not a number; empty where no Uin could be read.
  const char* uin;
  // A std::string and not a plain pointer, because a reason may hold a zero byte that counts: "hi"
  // with its terminator has length 3.
  std::string reason;
};

// A length that claims too much is cut to what the FLAP length leaves. In the case of the bytes
// beyond it, 0x11 + 6 = 23 bytes may be read; the heads, the Uin and the reason's length take 16 +
// 3 + 2 = 21, so only "ab" of the claimed five characters remains, though more bytes are held.
const ReadCase kRead[] = {
    {"request, six digits, five-character reason", false,
     "2A 02 00 01 00 18  00 13 00 19 00 00 00 00 00 00  06 31 32 33 34 35 36  00 05 68 65 6C 6C 6F", "123456",
     "hello"},
    {"request with flags 0x8000 and a six-byte block: fields from offset 24", false,
     "2A 02 00 01 00 20  00 13 00 19 80 00 00 00 00 00  00 06 AA BB CC DD EE FF"
     "06 31 32 33 34 35 36  00 05 68 65 6C 6C 6F",
     "123456", "hello"},
    {"request with reason length 0", false,
     "2A 02 00 01 00 13  00 13 00 19 00 00 00 00 00 00  06 31 32 33 34 35 36  00 00", "123456", ""},
    {"made from a message: flags 0, reason counts its terminator", false,
     "2A 02 00 00 00 16  00 13 00 18 00 00 00 01 00 18  06 31 32 33 34 35 36  00 03 68 69 00", "123456",
     std::string("hi\0", 3)},
    {"reply, six digits, granted, no reason", true,
     "2A 02 00 01 00 14  00 13 00 1B 00 00 00 00 00 00  06 31 32 33 34 35 36  01  00 00", "123456", ""},
    {"reply with a reason: the grant byte is skipped", true,
     "2A 02 00 01 00 16  00 13 00 1B 00 00 00 00 00 00  06 31 32 33 34 35 36  00  00 02 6E 6F", "123456",
     "no"},
    {"reply with flags 0x8000", true,
     "2A 02 00 01 00 16  00 13 00 1B 80 00 00 00 00 00  00 02 AA BB  02 34 32  01  00 02 6F 6B", "42", "ok"},
    {"reason longer than the frame: cut at the end", false,
     "2A 02 00 01 00 12  00 13 00 19 00 00 00 00 00 00  02 34 32  00 FF 61 62 63", "42", "abc"},
    {"Uin longer than the frame: cut, no reason", false,
     "2A 02 00 01 00 0D  00 13 00 19 00 00 00 00 00 00  09 31 32", "12", ""},
    {"bytes beyond the FLAP length are never read", false,
     "2A 02 00 01 00 11  00 13 00 19 00 00 00 00 00 00  02 34 32  00 05 61 62 63 64 65", "42", "ab"},
    {"optional block longer than the frame: nothing", false,
     "2A 02 00 01 00 12  00 13 00 19 80 00 00 00 00 00  00 40 02 34 32 00 00", "", ""},
    {"reason length cut in half: Uin only", false,
     "2A 02 00 01 00 0E  00 13 00 19 00 00 00 00 00 00  02 34 32  00", "42", ""},
    {"reply without its grant byte: Uin only", true,
     "2A 02 00 01 00 0D  00 13 00 1B 00 00 00 00 00 00  02 34 32", "42", ""},
    {"SNAC head cut short: nothing", false, "2A 02 00 01 00 03  00 13 00", "", ""},
    {"FLAP header alone: nothing", false, "2A 02 00 01 00 00", "", ""},
};

TEST(AuthFramesReceived, FieldsReadWithinTheFrame) {
  for (const auto& c : kRead) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = Hex(c.frame);
    std::vector<uint8_t> held(bytes);  // exactly sized heap copy
    // No size is passed, so the readers can take their bound only from the FLAP length inside the
    // bytes.
    AuthNotice notice = c.reply ? ReadAuthReply(held.data()) : ReadAuthRequest(held.data());
    // Both fields are compared by their lengths, never up to a zero byte, so a reason that
    // contains one is compared whole.
    EXPECT_EQ(std::string(notice.uinText, notice.uinLength), c.uin);
    EXPECT_EQ(std::string(notice.reason, notice.reasonLength), c.reason);
  }
}

// The answer's byte: 1 grants, any other value denies (and so does an answer cut before it).
TEST(AuthFramesReceived, AReplySaysWhetherItGranted) {
  // The grant byte follows the digits: offset 16 + 1 + 6 = 23 in the first three frames. The last
  // frame ends at 16 + 1 + 2 = 19, just where its grant byte would stand.
  const struct {
    const char* frame;
    bool granted;
  } cases[] = {
      {"2A 02 00 01 00 14  00 13 00 1B 00 00 00 00 00 00  06 31 32 33 34 35 36  01  00 00", true},
      {"2A 02 00 01 00 14  00 13 00 1B 00 00 00 00 00 00  06 31 32 33 34 35 36  00  00 00", false},
      {"2A 02 00 01 00 14  00 13 00 1B 00 00 00 00 00 00  06 31 32 33 34 35 36  02  00 00", false},
      {"2A 02 00 01 00 0D  00 13 00 1B 00 00 00 00 00 00  02 34 32", false},
  };
  for (const auto& c : cases) {
    std::vector<uint8_t> held = Hex(c.frame);
    EXPECT_EQ(ReadAuthReply(held.data()).granted, c.granted) << c.frame;
  }
}

}  // namespace
