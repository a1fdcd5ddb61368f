// When an offline message was sent: its date fields read as GMT, within the frame only.
#include <gtest/gtest.h>

#include "protocol/snac_handlers.h"
#include "tests/native/protocol_fakes.h"

namespace {

ByteVector OfflineAt(uint16_t year, uint8_t month, uint8_t day, uint8_t hour, uint8_t minute) {
  return MetaReply(
      0x0041,
      Bytes().Le32(12345).Le16(year).U8(month).U8(day).U8(hour).U8(minute).U8(1).U8(0).Le16(3).Text("hi").U8(
          0));
}

// Reads the time from a heap block of exactly `size` bytes of the frame.
bool TimeOf(const ByteVector& frame, int64_t* seconds, size_t size = SIZE_MAX) {
  if (size > frame.size()) size = frame.size();
  std::unique_ptr<uint8_t[]> copy(new uint8_t[size ? size : 1]);
  if (size) std::memcpy(copy.get(), frame.data(), size);
  return ReadOfflineMessageTime(FrameReader::OverFrame(copy.get(), size), seconds);
}

TEST(OfflineTime, TheDateFieldsAreGmt) {
  const struct {
    ByteVector frame;
    int64_t seconds;
  } cases[] = {
      {OfflineAt(2024, 5, 17, 9, 30), 1715938200},
      {OfflineAt(2024, 2, 29, 23, 59), 1709251140},  // a leap day
      {OfflineAt(2000, 2, 29, 12, 0), 951825600},
      {OfflineAt(1970, 1, 1, 0, 0), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seconds);
    int64_t seconds = -1;
    ASSERT_TRUE(TimeOf(c.frame, &seconds));
    EXPECT_EQ(seconds, c.seconds);
  }
}

TEST(OfflineTime, FieldsThatAreNoDateAreRefused) {
  const ByteVector cases[] = {
      OfflineAt(2023, 2, 29, 12, 0),  // no such day
      OfflineAt(2024, 0, 1, 12, 0),  OfflineAt(2024, 13, 1, 12, 0), OfflineAt(2024, 1, 32, 12, 0),
      OfflineAt(2024, 1, 1, 24, 0),  OfflineAt(2024, 1, 1, 12, 60), OfflineAt(0, 0, 0, 0, 0),
  };
  for (const ByteVector& frame : cases) {
    int64_t seconds = 7;
    EXPECT_FALSE(TimeOf(frame, &seconds)) << HexOf(frame);
    EXPECT_EQ(seconds, 7);
  }
}

TEST(OfflineTime, AFrameThatEndsBeforeTheMinuteHasNoTime) {
  const ByteVector whole = OfflineAt(2024, 5, 17, 9, 30);
  // The minute is the frame's 40th byte: any frame shorter, by its FLAP length or by what is
  // held, has no time.
  for (size_t held = 0; held < 40; ++held) {
    int64_t seconds = 7;
    EXPECT_FALSE(TimeOf(whole, &seconds, held)) << held;
  }
  ByteVector shortened = whole;
  PutBe16(shortened.data() + 4, uint16_t(40 - 1 - 6));
  int64_t seconds = 7;
  EXPECT_FALSE(TimeOf(shortened, &seconds));
  EXPECT_TRUE(TimeOf(whole, &seconds, 40));
}

// The text of a stored message comes with the time it was sent; a record whose date fields
// are no date still gives its text, as one that comes now.
TEST(OfflineTime, AStoredTextCarriesItsSentTime) {
  const struct {
    ByteVector frame;
    const char* logged;
  } cases[] = {
      {OfflineAt(2024, 5, 17, 9, 30), "text 12345 hi @1715938200"},
      {OfflineAt(2024, 2, 29, 23, 59), "text 12345 hi @1709251140"},
      {OfflineAt(2023, 2, 29, 12, 0), "text 12345 hi"},
      {OfflineAt(0, 0, 0, 0, 0), "text 12345 hi"},
  };
  for (const auto& c : cases) {
    ProtocolHarness h;
    h.Dispatch(c.frame);
    EXPECT_EQ(h.frontend.log, std::vector<std::string>{c.logged}) << HexOf(c.frame);
  }
}

}  // namespace
