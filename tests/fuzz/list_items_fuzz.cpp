// The server-stored list's records as the groups and the rename read them, and the answer to a
// list edit. The input is a whole SNAC(13,06) frame (its FLAP length made to fit): every record
// read must lie inside it, and a rename built from a record must hold that record's head.
#include <algorithm>
#include <vector>

#include "protocol/item_edit_frames.h"
#include "protocol/roster_items.h"

namespace {

constexpr size_t kRosterFirstItemOffset = kSnacDataOffset + 3;  // after the version and the count

void Check(bool inside) {
  if (!inside) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < kSnacDataOffset || size > 6 + 0xFFFF) return 0;
  std::vector<uint8_t> frame(data, data + size);
  PutBe16(frame.data() + kFlapLengthOffset, uint16_t(size - 6));
  const uint8_t* begin = frame.data();
  const uint8_t* end = begin + size;

  FrameReader r = FrameReader::OverFrame(begin, size);
  r.Seek(kRosterFirstItemOffset);
  RosterItem item;
  while (ReadRosterItem(r, &item)) {
    Check(item.record >= begin && item.record + item.recordSize <= end);
    Check(item.tlvs.Data() >= item.record &&
          item.tlvs.Data() + item.tlvs.Size() <= item.record + item.recordSize);
    Growable<uint16_t, 32> ids;
    ReadMemberIds(item, ids);
    Check(ids.Count() <= item.tlvs.Size() / 2);
    char16_t name[16];
    ShownGroupName(item, name, 16);
    std::vector<uint8_t> out(RenameItemFrameRoom(item.recordSize, 3));
    const size_t built = BuildRenameItemFrame(out.data(), out.size(), item.record, item.recordSize, "Bob");
    Check(built == 0 ||
          (built >= kSnacDataOffset + 2 + item.nameLength + 8 &&
           std::equal(item.record, item.record + 2 + item.nameLength + 6, out.data() + kSnacDataOffset)));
  }

  EditAck ack;
  uint16_t codes[4];
  if (ReadEditAck(FrameReader::OverFrame(begin, size), &ack, codes, 4))
    Check(ack.count <= (size - kSnacDataOffset) / 2);
  return 0;
}
