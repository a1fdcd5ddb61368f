// Directory answers (short user information for its three askers, search results) and the
// server's notices about the contact list: someone added us; a pending addition carried out.
#include "protocol/field_text.h"
#include "protocol/senders.h"
#include "protocol/snac_handlers.h"
#include "util/item_ids.h"
#include "util/received_text.h"

namespace {

constexpr uint16_t kShortUserInfo = 0x0104;
constexpr uint16_t kChunkSizeNoUser = 11;
// Where a search result's Uin sits: after the meta subtype, the result byte and the record's
// length.
constexpr size_t kSearchResultUinOffset = 35;

// A directory string as received: a view into the frame.
struct DirectoryString {
  const uint8_t* bytes = nullptr;
  size_t size = 0;
};

// A little-endian length counting the text and its NUL, then the bytes. Missing or running
// past the frame, it reads as empty and ends the reading (the reader stays failed, so every
// later string is empty too).
DirectoryString ReadDirectoryString(FrameReader& r) {
  const uint16_t length = r.Le16();
  const uint8_t* bytes = r.Take(length);
  if (!r.Ok()) return {};
  return {bytes, length};
}

// The string as shown, cut to its buffer.
void Shown(const DirectoryString& s, char* dst, size_t cap) {
  DecodeReceivedText(kCharsetAscii, s.bytes, s.size, dst, cap);
}

struct ShortInfo {
  DirectoryString nickname, first, last, email;
};

// The four texts of a short information as the windows show them.
struct ShownFields {
  char nickname[kFieldCapacity], first[kFieldCapacity], last[kFieldCapacity], email[kFieldCapacity];
};

void Show(const ShortInfo& info, ShownFields& shown) {
  Shown(info.nickname, shown.nickname, sizeof shown.nickname);
  Shown(info.first, shown.first, sizeof shown.first);
  Shown(info.last, shown.last, sizeof shown.last);
  Shown(info.email, shown.email, sizeof shown.email);
}

ShortInfo ReadShortInfo(FrameReader& r) {
  ShortInfo info;
  info.nickname = ReadDirectoryString(r);
  info.first = ReadDirectoryString(r);
  info.last = ReadDirectoryString(r);
  info.email = ReadDirectoryString(r);
  return info;
}

bool ItemIdsTaken(const uint8_t* itemIds, void* frontend) {
  return static_cast<Frontend*>(frontend)->HasRowWithItemIds(itemIds);
}

// The contact the Authorization Request dialog asked to add: a row, then the server-stored
// list edit that records it. The row shows the nickname converted; the server's list keeps
// the bytes the directory gave, since other clients of the account read them there too. The
// list is asked again now: the contact may have been added some other way since the dialog
// opened.
void AddPendingContact(ProtocolContext& context, uint32_t uin, const DirectoryString& given) {
  if (context.frontend.HasRowWithUin(uin)) return;
  char uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  char stored[kNicknameCapacity], shown[kNicknameCapacity];
  CopyField(stored, sizeof stored, given.bytes, given.size);
  Shown(given, shown, sizeof shown);
  // A reply without a nickname still gives the row and the item a name.
  const char* name = stored[0] ? stored : uinText;
  uint8_t itemIds[4];
  NewItemIds(context.state.RosterGroupId, itemIds, ItemIdsTaken, &context.frontend);
  context.frontend.AddContactRow(shown[0] ? shown : uinText, uin, itemIds);
  context.frontend.SortContactList();

  ListEdit edit(context.sink);
  uint8_t frame[kAddItemFrameCapacity];
  const size_t size = BuildAddItemFrame(frame, sizeof frame, uinText, itemIds, name);
  if (size) StampAndSend(context.sink, frame, size);
}

void ShortInfoReply(ProtocolContext& context, FrameReader& body) {
  const ShortInfo info = ReadShortInfo(body);
  uint32_t target = context.state.ShortInfoTarget.load();
  if (target == 0) {
    ShownFields shown;
    Show(info, shown);
    context.frontend.SetDetails(shown.nickname, shown.first, shown.last, shown.email);
    return;
  }
  if (target == 1)
    Shown(info.nickname, context.state.OwnNickname, sizeof context.state.OwnNickname);
  else
    AddPendingContact(context, target, info.nickname);
  // Only the target this reply served is cleared: the dialog may have asked anew meanwhile.
  context.state.ShortInfoTarget.compare_exchange_strong(target, 0);
}

void SearchResult(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kMetaChunkSizeOffset);
  if (frame.Le16() == kChunkSizeNoUser) {
    context.frontend.ShowNoUsersFound();
    return;
  }
  frame.Seek(kSearchResultUinOffset);
  const uint32_t uin = frame.Le32();
  if (!frame.Ok()) return;  // no user to list
  const ShortInfo info = ReadShortInfo(frame);
  ShownFields shown;
  Show(info, shown);
  context.frontend.AddSearchResult(uin, shown.nickname, shown.first, shown.last, shown.email);
}

}  // namespace

void MetaInformationReply(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kMetaSubtypeOffset);
  const uint16_t subtype = frame.Le16();
  frame.Skip(1);  // result byte, not examined
  if (!frame.Ok()) return;
  switch (subtype) {
    case kShortUserInfo: ShortInfoReply(context, frame); break;
    case 0x019A:
    case 0x01A4:
    case 0x01AE: SearchResult(context, frame); break;
    default: break;
  }
}

void AddedYouNotice(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kSnacFlagsOffset);
  const uint16_t flags = frame.Be16();
  frame.Seek(kSnacDataOffset);
  if (flags & kSnacFlagOptionalBlock) frame.Skip(frame.Be16());  // an optional TLV block comes first
  char uinText[kByteCountedTextCapacity];
  uint32_t uin;
  if (!ReadUinText(frame, uinText, sizeof uinText, &uin)) return;
  char text[sizeof uinText + 40];
  size_t used = 0;
  AppendText(text, sizeof text, &used, uinText);
  AppendText(text, sizeof text, &used, " added you to his/her contact list.");
  context.frontend.ShowNotice(text);
  // The notice is acknowledged with an empty list edit.
  ListEdit(context.sink).End();
}
