// Builders of the directory search frames.
#include "protocol/directory_frames.h"

#include "protocol/frame.h"

namespace {

// SNAC(15,02), request id 00 07 00 02; meta request 0x07D0, sequence 08 00, subtype 0x051F.
// Own Uin at 22 and the Uin searched for at 32 are written per frame.
constexpr uint8_t kSearchByUinImage[kSearchByUinFrameSize] = {
    0x2A, 0x02, 0x00, 0x00, 0x00, 0x1E,                          // FLAP, length 30
    0x00, 0x15, 0x00, 0x02, 0x00, 0x00, 0x00, 0x07, 0x00, 0x02,  // SNAC head
    0x00, 0x01, 0x00, 0x10,                                      // TLV 1, length 16
    0x0E, 0x00, 0x00, 0x00, 0x00, 0x00,                          // chunk size 14, own Uin
    0xD0, 0x07, 0x08, 0x00, 0x1F, 0x05,                          // type, sequence, subtype
    0x00, 0x00, 0x00, 0x00,                                      // Uin searched for
};

// SNAC(15,02), request id 0; meta request 0x07D0, sequence bytes 00 03, subtype 0x055F. The
// FLAP length, TLV 1 length and chunk size (20) depend on the search TLVs that follow.
constexpr size_t kDetailsSearchHeadSize = 32;
constexpr uint8_t kDetailsSearchHead[kDetailsSearchHeadSize] = {
    0x2A, 0x02, 0x00, 0x00, 0x00, 0x00,                          // FLAP
    0x00, 0x15, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // SNAC head
    0x00, 0x01, 0x00, 0x00,                                      // TLV 1
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00,                          // chunk size, own Uin
    0xD0, 0x07, 0x00, 0x03, 0x5F, 0x05,                          // type, sequence, subtype
};
constexpr size_t kTlv1LengthOffset = 18;

// Closing search TLV 0x0230 = 0: do not restrict the search to users who are online.
constexpr uint8_t kAnyStatusTlv[] = {0x30, 0x02, 0x01, 0x00, 0x00};

constexpr uint16_t kEmailTlv = 0x015E;
constexpr uint16_t kNicknameTlv = 0x0154;
constexpr uint16_t kFirstNameTlv = 0x0140;
constexpr uint16_t kLastNameTlv = 0x014A;

size_t BoundedLength(const char* text, size_t limit) {
  size_t n = 0;
  while (n < limit && text[n]) ++n;
  return n;
}

void StartDetailsSearch(FrameWriter& w, uint32_t ownUin) {
  w.StartFrom(kDetailsSearchHead, sizeof kDetailsSearchHead);
  PutLe32(w.Data() + kMetaOwnUinOffset, ownUin);
}

// A search TLV: type and length little-endian, then the text as a counted, NUL-ended string.
void AppendSearchText(FrameWriter& w, uint16_t type, const char* text, size_t length) {
  w.Le16(type);
  w.Le16(uint16_t(length + 3));
  w.Le16(uint16_t(length + 1));
  w.Bytes(text, length);
  w.U8(0);
}

size_t FinishDetailsSearch(FrameWriter& w) {
  w.Bytes(kAnyStatusTlv, sizeof kAnyStatusTlv);
  if (!w.Ok()) return 0;
  size_t size = w.Size();
  w.PatchBe16(kTlv1LengthOffset, uint16_t(size - kMetaChunkSizeOffset));
  w.PatchLe16(kMetaChunkSizeOffset, uint16_t(size - kMetaOwnUinOffset));
  return w.Finish();
}

}  // namespace

size_t BuildSearchByUinFrame(uint8_t* out, size_t capacity, uint32_t ownUin, uint32_t uin) {
  FrameWriter w(out, capacity);
  w.StartFrom(kSearchByUinImage, sizeof kSearchByUinImage);
  if (!w.Ok()) return 0;
  PutLe32(out + kMetaOwnUinOffset, ownUin);
  PutLe32(out + 32, uin);
  return w.Finish();
}

size_t BuildEmailSearchFrame(uint8_t* out, size_t capacity, uint32_t ownUin, const char* email) {
  FrameWriter w(out, capacity);
  StartDetailsSearch(w, ownUin);
  if (!w.Ok()) return 0;
  AppendSearchText(w, kEmailTlv, email, BoundedLength(email, kMaxSearchEmail));
  return FinishDetailsSearch(w);
}

size_t BuildNameSearchFrame(uint8_t* out, size_t capacity, uint32_t ownUin, const char* nickname,
                            const char* first, const char* last) {
  const struct {
    uint16_t type;
    const char* text;
  } fields[] = {{kNicknameTlv, nickname}, {kFirstNameTlv, first}, {kLastNameTlv, last}};
  FrameWriter w(out, capacity);
  StartDetailsSearch(w, ownUin);
  if (!w.Ok()) return 0;
  bool any = false;
  for (const auto& field : fields) {
    size_t length = BoundedLength(field.text, kMaxSearchName);
    if (length == 0) continue;
    AppendSearchText(w, field.type, field.text, length);
    any = true;
  }
  return any ? FinishDetailsSearch(w) : 0;
}
