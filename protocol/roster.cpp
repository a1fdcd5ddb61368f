// The server-stored contact list and the presence changes: rows, their pictures, and the
// group new contacts go into.
#include "protocol/capabilities.h"
#include "protocol/field_text.h"
#include "protocol/roster_items.h"
#include "protocol/snac_handlers.h"
#include "protocol/status_picture.h"
#include "util/received_wide.h"
#include "util/unicode.h"

namespace {

constexpr uint16_t kTlvStatus = 0x0006;
// The list's item count, after its version byte at the start of the SNAC data.
constexpr size_t kRosterCountOffset = kSnacDataOffset + 1;

// One buddy record's row: the nickname when it has a non-empty one, else its name.
void AddBuddyRow(ProtocolContext& context, const char* name, const uint8_t* itemIds, FrameReader block) {
  const uint8_t* given = nullptr;
  uint16_t givenLength = 0;
  while (block.Remaining() > 0) {
    const uint16_t type = block.Be16();
    const uint16_t length = block.Be16();
    const uint8_t* value = block.Take(length);
    if (!block.Ok()) break;  // a TLV running past its block ends the walk
    if (type != kTlvNickname) continue;
    given = value;  // a later nickname replaces an earlier one
    givenLength = length;
  }
  uint32_t uin;
  if (!ParseUin(name, TextLength(name), &uin)) return;  // not an ICQ contact: no row to talk to
  char16_t nickname[kFieldCapacity];
  nickname[0] = 0;
  if (given) DecodeReceivedWide(kCharsetAscii, given, givenLength, nickname, kFieldCapacity);
  // Without one the row shows the name, which is the Uin's digits.
  if (!nickname[0]) WidenAscii(name, nickname, kFieldCapacity);
  context.frontend.OnRosterContact(nickname, uin, itemIds);
}

// Not available outranks the away kinds (away, do not disturb, occupied); free for chat,
// invisible and the rest leave a contact online.
int ImageForStatus(uint16_t status) {
  if (status & kStatusNotAvailable) return kImageNotAvailable;
  if (status & (kStatusAway | kStatusDoNotDisturb | kStatusOccupied)) return kImageAway;
  return kImageOnline;
}

}  // namespace

void ParseRoster(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kRosterCountOffset);
  const uint16_t count = frame.Be16();
  RosterItem item;
  // A record running past the frame ends the list.
  for (unsigned i = 0; i < count && ReadRosterItem(frame, &item); ++i) {
    if (item.type == kItemGroup) {
      context.state.RosterGroupId[0] = item.ids[0];
      context.state.RosterGroupId[1] = item.ids[1];
    } else if (item.type == kItemBuddy) {
      char nameText[kItemNameCapacity];
      CopyField(nameText, sizeof nameText, item.name, item.nameLength);
      AddBuddyRow(context, nameText, item.ids, item.tlvs);
    }
  }
}

void ContactOnline(ProtocolContext& context, FrameReader frame) {
  uint32_t uin;
  frame.Seek(kSnacDataOffset);
  if (!ReadUin(frame, &uin)) return;
  frame.Skip(2);  // warning level
  const uint16_t count = frame.Be16();
  if (!frame.Ok()) return;
  // A contact whose user information names no status is plainly online, and one that lists no
  // capabilities takes no UCS-2. The TLVs come in any order: all of them are read.
  int image = kImageOnline;
  bool statusSeen = false, takesUcs2 = false;
  for (unsigned i = 0; i < count; ++i) {
    const uint16_t type = frame.Be16();
    const uint16_t length = frame.Be16();
    FrameReader value = frame.Sub(length);
    // A TLV running past the frame ends the walk; without the status read by then there is no
    // presence to tell.
    if (!frame.Ok()) {
      if (!statusSeen) return;
      break;
    }
    if (type == kTlvStatus && !statusSeen) {
      if (length < 4) return;
      value.Skip(2);  // the status flags
      image = ImageForStatus(value.Be16());
      statusSeen = true;
    } else if (type == kTlvCapabilities) {
      takesUcs2 = takesUcs2 || HasUtf8Capability(value);
    }
  }
  context.frontend.OnPresence(uin, image, takesUcs2);
}

void ContactOffline(ProtocolContext& context, FrameReader frame) {
  uint32_t uin;
  frame.Seek(kSnacDataOffset);
  if (!ReadUin(frame, &uin)) return;
  context.frontend.OnPresence(uin, kImageOffline, false);
}
