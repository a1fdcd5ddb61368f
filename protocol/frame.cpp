// Sequence counter, frame writer and bounded frame reader.
#include "protocol/frame.h"

#include <atomic>
#include <cstring>

#include "util/text.h"

namespace {
std::atomic<uint32_t> g_sequence{0};
}

// The counter starts at 0, so the first number is 1; after 65535 the cut to 16 bits gives 0.
// Relaxed order is enough because no other data is published through the counter.
uint16_t NextSequence() {
  // The value this very addition produced, so two threads never get the same number.
  return uint16_t(g_sequence.fetch_add(1, std::memory_order_relaxed) + 1);
}

void StampSequence(uint8_t* frame) { PutBe16(frame + 2, NextSequence()); }

// Steps from header to header and accepts only frames that fill the buffer exactly. An empty
// buffer is refused.
bool AreWholeFrames(const uint8_t* frames, size_t size) {
  for (size_t at = 0; at < size;) {
    // The size test comes first because the marker and the length field can be read only when a
    // full header is left.
    if (size - at < kFlapHeaderSize || frames[at] != kFlapMarker) return false;
    const size_t whole = kFlapHeaderSize + GetBe16(frames + at + kFlapLengthOffset);
    if (whole > size - at) return false;
    at += whole;
  }
  return size > 0;
}

bool SendFramesOneByOne(FrameSink& sink, const uint8_t* frames, size_t size) {
  // The whole run is checked before anything is sent, so a malformed tail keeps back the good
  // frames before it too.
  if (!AreWholeFrames(frames, size)) return false;
  for (size_t at = 0; at < size;) {
    const size_t whole = kFlapHeaderSize + GetBe16(frames + at + kFlapLengthOffset);
    // When the sink refuses a frame, those before it have already been handed over; false does not
    // mean that nothing went out.
    if (!sink.SendFrame(frames + at, whole)) return false;
    at += whole;
  }
  return true;
}

bool FrameWriter::Room(size_t n) {
  // Comparing with the space left avoids the overflow that len_ + n could have. Once a write
  // fails, every later one is dropped until a Start call resets the writer.
  if (!ok_ || n > cap_ - len_) {
    ok_ = false;
    return false;
  }
  return true;
}

void FrameWriter::StartFlap(uint8_t channel) {
  len_ = 0;
  ok_ = true;
  // The sequence and length bytes stay 0 here; Finish fills in the length and StampSequence the
  // sequence.
  uint8_t head[kFlapHeaderSize] = {kFlapMarker, channel, 0, 0, 0, 0};
  Bytes(head, sizeof head);
}

void FrameWriter::StartSnac(uint16_t family, uint16_t subtype, uint32_t requestId) {
  StartFlap(kChannelSnac);
  Be16(family);
  Be16(subtype);
  Be16(0);
  Be32(requestId);
}

void FrameWriter::StartFrom(const uint8_t* image, size_t size) {
  len_ = 0;
  ok_ = true;
  Bytes(image, size);
}

void FrameWriter::Bytes(const void* data, size_t size) {
  if (!Room(size)) return;
  if (size) std::memcpy(buf_ + len_, data, size);
  len_ += size;
}

void FrameWriter::U8(uint8_t v) { Bytes(&v, 1); }
void FrameWriter::Be16(uint16_t v) {
  uint8_t b[2];
  PutBe16(b, v);
  Bytes(b, 2);
}
void FrameWriter::Be32(uint32_t v) {
  uint8_t b[4];
  PutBe32(b, v);
  Bytes(b, 4);
}
void FrameWriter::Le16(uint16_t v) {
  uint8_t b[2];
  PutLe16(b, v);
  Bytes(b, 2);
}
void FrameWriter::Le32(uint32_t v) {
  uint8_t b[4];
  PutLe32(b, v);
  Bytes(b, 4);
}

void FrameWriter::Tlv(uint16_t type, const void* value, size_t size) {
  // The length field has 16 bits, so a longer value fails the writer instead of going out with a
  // cut length.
  if (size > 0xFFFF) {
    ok_ = false;
    return;
  }
  Be16(type);
  Be16(uint16_t(size));
  Bytes(value, size);
}

void FrameWriter::UinText(uint32_t uin) {
  char digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  const size_t n = TextLength(digits);
  // A 32-bit Uin has at most 10 digits, so one byte holds the count: 12345 becomes the byte 5 and
  // five digits.
  U8(uint8_t(n));
  Bytes(digits, n);
}

size_t FrameWriter::Reserve16() {
  // The offset is meant for PatchBe16 or PatchLe16 once the value is known. If the two bytes did
  // not fit, the writer has failed and the patch does nothing.
  size_t at = len_;
  Be16(0);
  return at;
}

void FrameWriter::PatchBe16(size_t offset, uint16_t v) {
  if (ok_ && offset + 2 <= len_) PutBe16(buf_ + offset, v);
}

void FrameWriter::PatchLe16(size_t offset, uint16_t v) {
  if (ok_ && offset + 2 <= len_) PutLe16(buf_ + offset, v);
}

size_t FrameWriter::Finish() {
  // The FLAP length leaves out its own 6-byte header: a 36-byte frame carries 30. A result of 0
  // covers both an earlier failed write and a body too long for the field.
  if (!ok_ || len_ < kFlapHeaderSize || len_ - kFlapHeaderSize > 0xFFFF) return 0;
  PutBe16(buf_ + kFlapLengthOffset, uint16_t(len_ - kFlapHeaderSize));
  return len_;
}

FrameReader FrameReader::OverFrame(const uint8_t* frame, size_t held) {
  // With less than a header held, the length field cannot be read, so the reader covers just the
  // bytes there are.
  if (held < kFlapHeaderSize) return FrameReader(frame, held);
  size_t whole = FlapFrameSize(frame);
  // The smaller size wins: bytes after the frame stay out of reach, and a length claiming more
  // than is held is not believed.
  return FrameReader(frame, whole < held ? whole : held);
}

bool FrameReader::Seek(size_t offset) {
  // An offset equal to the size is allowed; only a read of one or more bytes from there fails.
  if (!ok_ || offset > size_) {
    Fail();
    return false;
  }
  pos_ = offset;
  return true;
}

bool FrameReader::Skip(size_t n) {
  if (!ok_ || n > size_ - pos_) {
    Fail();
    return false;
  }
  pos_ += n;
  return true;
}

const uint8_t* FrameReader::Take(size_t n) {
  if (!ok_ || n > size_ - pos_) {
    Fail();
    return nullptr;
  }
  const uint8_t* p = data_ + pos_;
  pos_ += n;
  return p;
}

uint8_t FrameReader::U8() {
  const uint8_t* p = Take(1);
  // A failed read gives 0, which looks like a real zero, so callers have to ask Ok() before
  // relying on it. The wider reads below do the same.
  return p ? p[0] : 0;
}
uint16_t FrameReader::Be16() {
  const uint8_t* p = Take(2);
  return p ? GetBe16(p) : 0;
}
uint32_t FrameReader::Be32() {
  const uint8_t* p = Take(4);
  return p ? GetBe32(p) : 0;
}
uint16_t FrameReader::Le16() {
  const uint8_t* p = Take(2);
  return p ? GetLe16(p) : 0;
}
uint32_t FrameReader::Le32() {
  const uint8_t* p = Take(4);
  return p ? GetLe32(p) : 0;
}

FrameReader FrameReader::Sub(size_t n) {
  const uint8_t* p = Take(n);
  if (!p) {
    // Both readers end up failed: Take has failed this one, and the empty one is marked so that
    // its Ok() does not pass for a valid empty block.
    FrameReader empty(data_ + size_, 0);
    empty.ok_ = false;
    return empty;
  }
  return FrameReader(p, n);
}
