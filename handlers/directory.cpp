// Directory answers (short user information for its three askers, search results) and the
// server's notices about the contact list: someone added us; a pending addition carried out.
#include "dialogs/authorization_ids.h"
#include "handlers/field_text.h"
#include "handlers/senders.h"
#include "handlers/snac_handlers.h"
#include "util/item_ids.h"

namespace {

constexpr uint16_t kShortUserInfo = 0x0104;
constexpr uint16_t kChunkSizeNoUser = 11;
constexpr size_t kFieldCapacity = 512;
constexpr size_t kNicknameCapacity = 1024;

// A directory string: little-endian length counting the text and its NUL, then the bytes.
// Missing or running past the frame, it reads as empty and ends the reading (the reader
// stays failed, so every later string is empty too).
void ReadDirectoryString(FrameReader& r, char* dst, size_t cap) {
  const uint16_t length = r.Le16();
  const uint8_t* bytes = r.Take(length);
  if (!r.Ok()) {
    dst[0] = 0;
    return;
  }
  CopyField(dst, cap, bytes, length);
}

struct ShortInfo {
  char nickname[kNicknameCapacity];
  char first[kFieldCapacity];
  char last[kFieldCapacity];
  char email[kFieldCapacity];
};

void ReadShortInfo(FrameReader& r, ShortInfo* info) {
  ReadDirectoryString(r, info->nickname, sizeof info->nickname);
  ReadDirectoryString(r, info->first, sizeof info->first);
  ReadDirectoryString(r, info->last, sizeof info->last);
  ReadDirectoryString(r, info->email, sizeof info->email);
}

bool ItemIdsTaken(const uint8_t* itemIds, void* frontend) {
  return static_cast<Frontend*>(frontend)->HasRowWithItemIds(itemIds);
}

// The contact the Authorization Request dialog asked to add: a row, then the server-stored
// list edit that records it.
void AddPendingContact(ProtocolContext& context, uint32_t uin, const char* nickname) {
  char uinText[11];
  FormatDecimal(uin, uinText);
  // A reply without a nickname still gives the row and the item a name.
  const char* name = nickname[0] ? nickname : uinText;
  uint8_t itemIds[4];
  NewItemIds(context.state.RosterGroupId, itemIds, ItemIdsTaken, &context.frontend);
  context.frontend.AddContactRow(name, uin, itemIds);
  context.frontend.SortContactList();

  SendEditBegin(context.sink);
  uint8_t frame[kAddItemFrameCapacity];
  const size_t size = BuildAddItemFrame(frame, sizeof frame, uinText, itemIds, name);
  if (size) StampAndSend(context.sink, frame, size);
  SendEditEnd(context.sink);
}

void ShortInfoReply(ProtocolContext& context, FrameReader& body) {
  ShortInfo info;
  ReadShortInfo(body, &info);
  uint32_t target = context.state.ShortInfoTarget.load();
  if (target == 0) {
    context.frontend.SetDetailsField(IDC_DETAILS_NICKNAME, info.nickname);
    context.frontend.SetDetailsField(IDC_DETAILS_FIRST, info.first);
    context.frontend.SetDetailsField(IDC_DETAILS_LAST, info.last);
    context.frontend.SetDetailsField(IDC_DETAILS_EMAIL, info.email);
    return;
  }
  if (target == 1)
    CopyField(context.state.OwnNickname, sizeof context.state.OwnNickname,
              reinterpret_cast<const uint8_t*>(info.nickname), TextLength(info.nickname));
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
  frame.Seek(35);
  const uint32_t uin = frame.Le32();
  if (!frame.Ok()) return;  // no user to list
  char nickname[kFieldCapacity], first[kFieldCapacity], last[kFieldCapacity], email[kFieldCapacity];
  ReadDirectoryString(frame, nickname, sizeof nickname);
  ReadDirectoryString(frame, first, sizeof first);
  ReadDirectoryString(frame, last, sizeof last);
  ReadDirectoryString(frame, email, sizeof email);
  context.frontend.AddSearchResult(uin, nickname, first, last, email);
}

void Append(char* out, size_t cap, size_t* used, const char* text) {
  for (; *text && *used + 1 < cap; ++text) out[(*used)++] = *text;
  out[*used] = 0;
}

}  // namespace

void MetaInformationReply(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kMetaSubtypeOffset);
  const uint16_t subtype = frame.Le16();
  frame.Skip(1);  // result byte, not examined
  if (!frame.Ok()) return;
  switch (subtype) {
    case kShortUserInfo:
      ShortInfoReply(context, frame);
      break;
    case 0x019A:
    case 0x01A4:
    case 0x01AE:
      SearchResult(context, frame);
      break;
    default:
      break;
  }
}

void AddedYouNotice(ProtocolContext& context, FrameReader frame) {
  frame.Seek(10);
  const uint16_t flags = frame.Be16();
  frame.Seek(16);
  if (flags & 0x8000) frame.Skip(frame.Be16());  // an optional TLV block comes first
  char uinText[256];
  uint32_t uin;
  if (!ReadUinText(frame, uinText, sizeof uinText, &uin)) return;
  char text[sizeof uinText + 40];
  size_t used = 0;
  Append(text, sizeof text, &used, uinText);
  Append(text, sizeof text, &used, " added you to his/her contact list.");
  context.frontend.ShowNotice(text);
  SendEditBegin(context.sink);
  SendEditEnd(context.sink);
}
