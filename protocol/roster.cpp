// The server-stored contact list and the presence changes: rows, groups and their order,
// pictures, the group new contacts go into, and the server's answer to a rename.
#include "protocol/field_text.h"
#include "protocol/item_edit_frames.h"
#include "protocol/roster_items.h"
#include "protocol/snac_handlers.h"
#include "protocol/status_picture.h"
#include "util/received_text.h"

namespace {

constexpr uint16_t kTlvStatus = 0x0006;
// The list's item count, after its version byte at the start of the SNAC data.
constexpr size_t kRosterCountOffset = kSnacDataOffset + 1;

// One buddy record's row: the nickname when it has a non-empty one, else its name.
void AddBuddyRow(ProtocolContext& context, const char* name, const RosterItem& item) {
  const uint8_t* given = nullptr;
  uint16_t givenLength = 0;
  FrameReader block = item.tlvs;
  while (block.Remaining() > 0) {
    const uint16_t type = block.Be16();
    const uint16_t length = block.Be16();
    const uint8_t* value = block.Take(length);
    if (!block.Ok()) break;  // a TLV running past its block ends the walk
    if (type != kTlvNickname) continue;
    given = value;  // a later nickname replaces an earlier one
    givenLength = length;
  }
  char nickname[kFieldCapacity];
  nickname[0] = 0;
  if (given) DecodeReceivedText(kCharsetAscii, given, givenLength, nickname, sizeof nickname);
  uint32_t uin;
  if (!ParseUin(name, TextLength(name), &uin)) return;  // not an ICQ contact: no row to talk to
  context.frontend.OnRosterContact(nickname[0] ? nickname : name, uin, item.ids, item.record,
                                   item.recordSize);
}

// A group record: the master group gives the groups' order, any other group a header. New
// contacts go into the last group received; never into the master group, which holds groups.
void AddGroup(ProtocolContext& context, const RosterItem& item) {
  if (item.groupId == kMasterGroupId) {
    Growable<uint16_t, 32> ids;
    if (ReadMemberIds(item, ids)) context.frontend.OnGroupOrder(ids.Items(), ids.Count());
    return;
  }
  context.state.RosterGroupId[0] = item.ids[0];
  context.state.RosterGroupId[1] = item.ids[1];
  char name[kGroupNameCapacity];
  ShownGroupName(item, name, sizeof name);
  context.frontend.OnRosterGroup(item.groupId, name);
}

}  // namespace

void ParseRoster(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kRosterCountOffset);
  const uint16_t count = frame.Be16();
  RosterItem item;
  // A record running past the frame ends the list.
  for (unsigned i = 0; i < count && ReadRosterItem(frame, &item); ++i) {
    if (item.type == kItemGroup) {
      AddGroup(context, item);
    } else if (item.type == kItemBuddy) {
      char nameText[kItemNameCapacity];
      CopyField(nameText, sizeof nameText, item.name, item.nameLength);
      AddBuddyRow(context, nameText, item);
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
  // A contact whose user information names no status is plainly online.
  int image = kImageOnline;
  for (unsigned i = 0; i < count; ++i) {
    const uint16_t type = frame.Be16();
    const uint16_t length = frame.Be16();
    const uint8_t* value = frame.Take(length);
    if (!frame.Ok()) return;
    if (type != kTlvStatus) continue;
    if (length < 4) return;
    image = ImageOfStatusWord(GetBe16(value + 2));
    break;
  }
  context.frontend.OnPresence(uin, image);
}

void ContactOffline(ProtocolContext& context, FrameReader frame) {
  uint32_t uin;
  frame.Seek(kSnacDataOffset);
  if (!ReadUin(frame, &uin)) return;
  context.frontend.OnPresence(uin, kImageOffline);
}

void EditAnswer(ProtocolContext& context, FrameReader frame) {
  EditAck ack;
  uint16_t code = 0;
  if (!ReadEditAck(frame, &ack, &code, 1) || ack.requestId != kRenameRequestId) return;
  // A rename changes one item: an answer without its word changed nothing.
  context.frontend.OnRenameAnswer(ack.count > 0 ? code : kEditNoAnswerWord);
}
