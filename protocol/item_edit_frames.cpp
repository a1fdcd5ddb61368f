// The rename of a server-stored item and the reading of the server's answer to an edit.
#include "protocol/item_edit_frames.h"

#include <new>

#include "protocol/roster_items.h"
#include "protocol/senders.h"
#include "util/text.h"

namespace {

// Name length, name, group id, item id and type: the record's head before its block length.
constexpr size_t RecordHeadSize(const RosterItem& item) { return 2 + item.nameLength + 6; }

}  // namespace

size_t BuildRenameItemFrame(uint8_t* out, size_t capacity, const uint8_t* record, size_t recordSize,
                            const char* nickname) {
  FrameReader r(record, recordSize);
  RosterItem item;
  // Bytes left over after the item also refuse the record, so nothing the server sent is silently
  // dropped from the rename.
  if (!ReadRosterItem(r, &item) || r.Remaining() != 0) return 0;
  const size_t nicknameLength = TextLength(nickname);
  FrameWriter w(out, capacity);
  w.StartSnac(kFamilySsi, kSsiModifyItem, kRenameRequestId);
  w.Bytes(record, RecordHeadSize(item));
  // The block's length is known only once the nickname has been swapped, so its two bytes are held
  // here and patched after the loop.
  const size_t blockAt = w.Reserve16();
  bool named = false;
  FrameReader block = item.tlvs;
  while (block.Remaining() > 0) {
    // Taken before the type and length are read, so the copy below includes the 4-byte TLV header.
    const uint8_t* tlv = block.Here();
    const uint16_t type = block.Be16();
    const uint16_t length = block.Be16();
    block.Skip(length);
    if (!block.Ok()) return 0;
    if (type != kTlvNickname) {
      w.Bytes(tlv, 4 + size_t(length));
    } else if (!named) {
      w.Tlv(kTlvNickname, nickname, nicknameLength);
      named = true;
    }
  }
  if (!named) w.Tlv(kTlvNickname, nickname, nicknameLength);
  // The 2 leaves out the length field itself: a block holding only a 6-byte nickname is 4 + 6 =
  // 10.
  const size_t blockLength = w.Size() - blockAt - 2;
  if (blockLength > 0xFFFF) return 0;
  w.PatchBe16(blockAt, uint16_t(blockLength));
  return w.Finish();
}

bool SendRenameItem(FrameSink& sink, const uint8_t* record, size_t recordSize, const char* nickname) {
  const size_t room = RenameItemFrameRoom(recordSize, TextLength(nickname));
  uint8_t* frame = new (std::nothrow) uint8_t[room];
  if (!frame) return false;
  const size_t size = BuildRenameItemFrame(frame, room, record, recordSize, nickname);
  bool sent = false;
  if (size) {
    ListEdit edit(sink);
    sent = edit.Begun() && StampAndSend(sink, frame, size);
    // End() stands first so that && cannot skip it when the rename failed to go out.
    sent = edit.End() && sent;
  }
  delete[] frame;
  return sent;
}

bool ReadEditAck(FrameReader frame, EditAck* ack, uint16_t* codes, size_t cap) {
  frame.Seek(kSnacFlagsOffset);
  const uint16_t flags = frame.Be16();
  frame.Seek(kSnacRequestIdOffset);
  const uint32_t requestId = frame.Be32();
  if (flags & kSnacFlagOptionalBlock) frame.Skip(frame.Be16());
  // This one check covers all the reads above, and `ack` is untouched when it fails.
  if (!frame.Ok()) return false;
  ack->requestId = requestId;
  ack->count = 0;
  while (frame.Remaining() >= 2) {
    const uint16_t code = frame.Be16();
    // Counting goes on past `cap`, so `count` may exceed what `codes` holds: with cap 2 and 7
    // bytes left, two words are stored, count is 3 and the odd byte is ignored.
    if (ack->count < cap) codes[ack->count] = code;
    ++ack->count;
  }
  return true;
}
