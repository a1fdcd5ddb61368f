// Renaming a contact on the server-stored list: SNAC(13,09), its item sent back as it was
// received with only the nickname changed, and SNAC(13,0E), the server's answer to a list edit.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frame.h"

// The request id of a rename: what the answer carries back (an addition's is 0x00060008, a
// deletion's 0x0006000A).
constexpr uint32_t kRenameRequestId = 0x00060009;

// Room for the rename of a record of recordSize bytes to a nickname of nicknameLength bytes.
constexpr size_t RenameItemFrameRoom(size_t recordSize, size_t nicknameLength) {
  return kSnacDataOffset + recordSize + 4 + nicknameLength;
}

// Builds SNAC(13,09) from a buddy's record as received, from its name length to its TLV
// block's end. Name, ids, type and every TLV but the nickname go back byte for byte and in
// their order; the nickname TLV 0x0131 holds `nickname` (its bytes as they are to be stored)
// where the record's first one stood, or after the others when it had none (a record's later
// nickname TLVs are dropped: one name is stored). Sequence 0. Returns the frame size, or 0
// when the record does not hold together (no clean way to send back a broken block) or the
// frame does not fit `capacity` or its 16-bit lengths.
size_t BuildRenameItemFrame(uint8_t* out, size_t capacity, const uint8_t* record, size_t recordSize,
                            const char* nickname);

// Sends the rename between the edit's start and end (ListEdit). True when all of it went out;
// false when nothing could be built or a frame did not go (the edit is ended all the same).
bool SendRenameItem(FrameSink& sink, const uint8_t* record, size_t recordSize, const char* nickname);

// SNAC(13,0E): one status word per item of the edit it answers, in the edit's order.
constexpr uint16_t kEditDone = 0x0000;

struct EditAck {
  uint32_t requestId = 0;  // the answered edit's request id
  size_t count = 0;        // the status words the frame holds (whole words only)
};

// Reads an answer, bounded by the frame; the first `cap` status words go to `codes`. False
// when the frame is too short for its SNAC header or its optional leading block runs past it.
bool ReadEditAck(FrameReader frame, EditAck* ack, uint16_t* codes, size_t cap);
