// OSCAR framing shared by every sender and every parser: FLAP, SNAC and TLV layouts, the
// process-wide sequence counter, a writer that fills the length fields, and a bounded reader
// over one received frame.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint8_t kFlapMarker = 0x2A;
constexpr uint8_t kChannelStart = 1;
constexpr uint8_t kChannelSnac = 2;
constexpr uint8_t kChannelEnd = 4;
constexpr uint8_t kChannelKeepAlive = 5;
constexpr size_t kFlapHeaderSize = 6;
constexpr size_t kSnacHeaderSize = 10;
constexpr size_t kSnacDataOffset = kFlapHeaderSize + kSnacHeaderSize;  // 16
// Offsets of the FLAP length and the SNAC header's fields inside a frame.
constexpr size_t kFlapLengthOffset = 4;
constexpr size_t kSnacFamilyOffset = 6;
constexpr size_t kSnacSubtypeOffset = 8;
constexpr size_t kSnacFlagsOffset = 10;
// Top bit of the SNAC flags: the data starts with a length-counted block to skip.
constexpr uint16_t kSnacFlagOptionalBlock = 0x8000;

// The SNAC families and the subtypes of them this program sends or handles.
constexpr uint16_t kFamilyGeneric = 0x0001;
constexpr uint16_t kGenericServerReady = 0x0003;
constexpr uint16_t kGenericFamilyVersionsReply = 0x0018;

constexpr uint16_t kFamilyBuddy = 0x0003;
constexpr uint16_t kBuddyOnline = 0x000B;
constexpr uint16_t kBuddyOffline = 0x000C;

constexpr uint16_t kFamilyIcbm = 0x0004;
constexpr uint16_t kIcbmSendMessage = 0x0006;
constexpr uint16_t kIcbmIncomingMessage = 0x0007;

constexpr uint16_t kFamilySsi = 0x0013;
constexpr uint16_t kSsiRoster = 0x0006;
constexpr uint16_t kSsiDeleteItem = 0x000A;
constexpr uint16_t kSsiFutureAuthGrant = 0x0014;
constexpr uint16_t kSsiAuthRequestSend = 0x0018;
constexpr uint16_t kSsiAuthRequest = 0x0019;
constexpr uint16_t kSsiAuthReplySend = 0x001A;
constexpr uint16_t kSsiAuthReply = 0x001B;
constexpr uint16_t kSsiAddedYou = 0x001C;

constexpr uint16_t kFamilyIcqMeta = 0x0015;
constexpr uint16_t kIcqMetaReply = 0x0003;

// One SNAC as a single number, family in the high half: the dispatch table's keys.
constexpr uint32_t SnacId(uint16_t family, uint16_t subtype) { return uint32_t(family) << 16 | subtype; }

// Offsets inside an ICQ meta block frame (SNAC(15,02) / SNAC(15,03)).
constexpr size_t kMetaChunkSizeOffset = 20;
constexpr size_t kMetaOwnUinOffset = 22;
constexpr size_t kMetaTypeOffset = 26;
constexpr size_t kMetaSubtypeOffset = 30;

// Takes the next sequence number (atomic, process-wide) and stores it big-endian at
// frame[2..3]. Returns the 16-bit value it stored.
uint16_t NextSequence();
void StampSequence(uint8_t* frame);

// Hands one whole frame to the session socket. The two threads' sends never interleave, and
// the sink stamps each frame with the next sequence number as it takes it, so the numbers go
// out on the wire in the order they were taken.
class FrameSink {
 public:
  // true when the frame was taken whole (it goes out before any frame handed on later).
  virtual bool SendFrame(const uint8_t* frame, size_t size) = 0;

 protected:
  ~FrameSink() = default;
};

// Big-endian and little-endian stores into a buffer the caller owns.
inline void PutBe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v >> 8);
  p[1] = uint8_t(v);
}
inline void PutBe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v >> 24);
  p[1] = uint8_t(v >> 16);
  p[2] = uint8_t(v >> 8);
  p[3] = uint8_t(v);
}
inline void PutLe16(uint8_t* p, uint16_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
}
inline void PutLe32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}
inline uint16_t GetBe16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t GetBe32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline uint16_t GetLe16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t GetLe32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Builds one frame in caller-owned storage: start from a template head (or a fresh FLAP
// header), append fields, then Finish() writes the FLAP length and returns the size.
// Appends that would not fit are refused and mark the writer failed; Finish() then returns 0.
class FrameWriter {
 public:
  FrameWriter(uint8_t* buffer, size_t capacity) : buf_(buffer), cap_(capacity) {}
  // Fresh FLAP header on a channel (sequence 0, length filled by Finish).
  void StartFlap(uint8_t channel);
  // FLAP + SNAC header with the given fields.
  void StartSnac(uint16_t family, uint16_t subtype, uint32_t requestId);
  // Copies a template image (head or whole frame) as the start of the frame.
  void StartFrom(const uint8_t* image, size_t size);

  void Bytes(const void* data, size_t size);
  void U8(uint8_t v);
  void Be16(uint16_t v);
  void Be32(uint32_t v);
  void Le16(uint16_t v);
  void Le32(uint32_t v);
  // TLV with a value.
  void Tlv(uint16_t type, const void* value, size_t size);
  // A Uin as the frames name a contact: one length byte, then its decimal digits.
  void UinText(uint32_t uin);
  // Big-endian 16-bit placeholder to patch later; returns its offset.
  size_t Reserve16();
  void PatchBe16(size_t offset, uint16_t v);
  void PatchLe16(size_t offset, uint16_t v);

  size_t Size() const { return len_; }
  bool Ok() const { return ok_; }
  uint8_t* Data() { return buf_; }
  // Fills the FLAP length (size - 6). Returns the frame size, or 0 if anything overflowed.
  size_t Finish();

 private:
  bool Room(size_t n);
  uint8_t* buf_;
  size_t cap_;
  size_t len_ = 0;
  bool ok_ = true;
};

// A bounded reader over bytes from the network. Every read checks the bound; a read past
// the end fails, returns zero/false and leaves the reader failed, so a parser can read a
// whole structure and check Ok() once.
class FrameReader {
 public:
  FrameReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  // The reader over one received frame: 6 + FLAP length bytes, clipped to what is held.
  static FrameReader OverFrame(const uint8_t* frame, size_t held);

  size_t Offset() const { return pos_; }
  size_t Size() const { return size_; }
  size_t Remaining() const { return pos_ <= size_ ? size_ - pos_ : 0; }
  bool Ok() const { return ok_; }
  const uint8_t* Data() const { return data_; }
  const uint8_t* Here() const { return data_ + pos_; }

  bool Seek(size_t offset);
  bool Skip(size_t n);
  uint8_t U8();
  uint16_t Be16();
  uint32_t Be32();
  uint16_t Le16();
  uint32_t Le32();
  // Pointer to the next n bytes and advance; nullptr (and failed) when fewer remain.
  const uint8_t* Take(size_t n);
  // A reader over the next n bytes (a TLV value, a record); failed and empty when fewer remain.
  FrameReader Sub(size_t n);

 private:
  void Fail() {
    ok_ = false;
    pos_ = size_;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};
