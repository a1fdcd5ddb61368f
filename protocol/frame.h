// OSCAR framing shared by every sender and every parser: FLAP, SNAC and TLV layouts, the
// process-wide sequence counter, a writer that fills the length fields, and a bounded reader
// over one received frame.
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/byte_order.h"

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
constexpr size_t kSnacRequestIdOffset = 12;
// Top bit of the SNAC flags: the data starts with a length-counted block to skip.
constexpr uint16_t kSnacFlagOptionalBlock = 0x8000;

// The SNAC families and the subtypes of them this program sends or handles.
constexpr uint16_t kFamilyGeneric = 0x0001;
constexpr uint16_t kGenericServerReady = 0x0003;
constexpr uint16_t kGenericFamilyVersionsReply = 0x0018;

constexpr uint16_t kFamilyLocation = 0x0002;
constexpr uint16_t kLocationSetInfo = 0x0004;

constexpr uint16_t kFamilyBuddy = 0x0003;
constexpr uint16_t kBuddyOnline = 0x000B;
constexpr uint16_t kBuddyOffline = 0x000C;

constexpr uint16_t kFamilyIcbm = 0x0004;
constexpr uint16_t kIcbmSendMessage = 0x0006;
constexpr uint16_t kIcbmIncomingMessage = 0x0007;

constexpr uint16_t kFamilySsi = 0x0013;
constexpr uint16_t kSsiRoster = 0x0006;
constexpr uint16_t kSsiModifyItem = 0x0009;
constexpr uint16_t kSsiDeleteItem = 0x000A;
constexpr uint16_t kSsiEditAck = 0x000E;
constexpr uint16_t kSsiFutureAuthGrant = 0x0014;
constexpr uint16_t kSsiAuthRequestSend = 0x0018;
constexpr uint16_t kSsiAuthRequest = 0x0019;
constexpr uint16_t kSsiAuthReplySend = 0x001A;
constexpr uint16_t kSsiAuthReply = 0x001B;
constexpr uint16_t kSsiAddedYou = 0x001C;

constexpr uint16_t kFamilyIcqMeta = 0x0015;
constexpr uint16_t kIcqMetaReply = 0x0003;

// The whole size of the frame at `frame` as its FLAP header gives it: 6 + FLAP length.
inline size_t FlapFrameSize(const uint8_t* frame) {
  return kFlapHeaderSize + GetBe16(frame + kFlapLengthOffset);
}

// One SNAC as a single number, family in the high half: the dispatch table's keys.
constexpr uint32_t SnacId(uint16_t family, uint16_t subtype) { return uint32_t(family) << 16 | subtype; }

// Offsets inside an ICQ meta block frame (SNAC(15,02) / SNAC(15,03)).
constexpr size_t kMetaChunkSizeOffset = 20;
constexpr size_t kMetaOwnUinOffset = 22;
constexpr size_t kMetaTypeOffset = 26;
constexpr size_t kMetaSubtypeOffset = 30;

// The meta block's types (at kMetaTypeOffset) and the subtypes of the information replies (at
// kMetaSubtypeOffset), and the result byte after a subtype that says the request succeeded.
constexpr uint16_t kMetaOfflineMessage = 0x0041;
constexpr uint16_t kMetaOfflineMessagesEnd = 0x0042;
constexpr uint16_t kMetaInformation = 0x07DA;
constexpr uint16_t kMetaShortInfo = 0x0104;
constexpr uint16_t kMetaSearchResultByUin = 0x019A;
constexpr uint16_t kMetaSearchResult = 0x01A4;
constexpr uint16_t kMetaLastSearchResult = 0x01AE;
constexpr uint8_t kMetaSuccess = 0x0A;

// Takes the next sequence number (atomic, process-wide) and stores it big-endian at
// frame[2..3]. Returns the 16-bit value it stored.
uint16_t NextSequence();
void StampSequence(uint8_t* frame);

class FrameSink;
// FrameSink::SendFrames as every sink has it unless it overrides it.
bool SendFramesOneByOne(FrameSink& sink, const uint8_t* frames, size_t size);

// Asks the sink to say when the bytes it was given have all been written to the connection,
// or that they never will be (the session ended first): for a text the window shows.
struct SendReceipt {
  uint32_t conversation;  // the Uin of its conversation
  uint32_t entry;         // the window's number for it
};

// Hands one whole frame to the session socket. The two threads' sends never interleave, and
// the sink stamps each frame with the next sequence number as it takes it, so the numbers go
// out on the wire in the order they were taken.
class FrameSink {
 public:
  // true when the frame was taken whole (it goes out before any frame handed on later).
  virtual bool SendFrame(const uint8_t* frame, size_t size) = 0;
  // Several whole frames back to back (each its FLAP header and 6 + FLAP length bytes), as
  // one text cut into messages: true when all of them were taken, in order, each stamped as it
  // is taken. Here they go one by one (a buffer that does not split into whole frames sends
  // none), stopping at the first refused, and no receipt is answered; the session's sink takes
  // all or none, none with a frame of the other thread between them, and tells the receipt's
  // conversation what became of the bytes (`receipt` may be null: nobody asks).
  // (Defined here: a class whose virtual functions are all inline or pure has no key
  // function, so the tests, built with type information, find its tables in their own objects.)
  virtual bool SendFrames(const uint8_t* frames, size_t size, const SendReceipt* receipt) {
    (void)receipt;
    return SendFramesOneByOne(*this, frames, size);
  }

 protected:
  ~FrameSink() = default;
};

// True when `size` bytes are whole frames back to back, each with its FLAP marker: what
// SendFrames takes.
bool AreWholeFrames(const uint8_t* frames, size_t size);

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
