// Directory answers (short user information for its three askers, search results) and the
// server's notices about the contact list: someone added us; a pending addition carried out.
#include "protocol/field_text.h"
#include "protocol/senders.h"
#include "protocol/snac_handlers.h"
#include "util/item_ids.h"
#include "util/received_wide.h"

namespace {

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

// The string as shown, cut to its buffer of cap units.
void Shown(const DirectoryString& s, char16_t* dst, size_t cap) {
  DecodeReceivedWide(kCharsetAscii, s.bytes, s.size, dst, cap);
}

struct ShortInfo {
  DirectoryString nickname, first, last, email;
};

// The four texts of a short information as the windows show them.
struct ShownFields {
  char16_t nickname[kFieldCapacity], first[kFieldCapacity], last[kFieldCapacity], email[kFieldCapacity];
};

void Show(const ShortInfo& info, ShownFields& shown) {
  Shown(info.nickname, shown.nickname, kFieldCapacity);
  Shown(info.first, shown.first, kFieldCapacity);
  Shown(info.last, shown.last, kFieldCapacity);
  Shown(info.email, shown.email, kFieldCapacity);
}

ShortInfo ReadShortInfo(FrameReader& r) {
  ShortInfo info;
  info.nickname = ReadDirectoryString(r);
  info.first = ReadDirectoryString(r);
  info.last = ReadDirectoryString(r);
  info.email = ReadDirectoryString(r);
  return info;
}

// The contact the Authorization Request window asked to add: the windows add it under the
// nickname the directory gave.
void PendingContact(ProtocolContext& context, uint32_t uin, const DirectoryString& given) {
  char16_t nickname[kNicknameCapacity];
  Shown(given, nickname, kNicknameCapacity);
  context.frontend.OnPendingContact(uin, nickname);
}

// A reply that found the user (kMetaSuccess) fills what asked for it; any other result fills
// nothing, though a pending addition still goes on under the Uin.
void ShortInfoReply(ProtocolContext& context, FrameReader& body, bool found) {
  const ShortInfo info = found ? ReadShortInfo(body) : ShortInfo{};
  uint32_t target = context.state.ShortInfoTarget.load();
  if (target == 0) {
    if (!found) return;
    ShownFields shown;
    Show(info, shown);
    context.frontend.OnDetails(shown.nickname, shown.first, shown.last, shown.email);
    return;
  }
  if (target == 1) {
    if (found) Shown(info.nickname, context.state.OwnNickname, kOwnNicknameCapacity);
  } else {
    PendingContact(context, target, info.nickname);
  }
  // Only the target this reply served is cleared: the dialog may have asked anew meanwhile.
  context.state.ShortInfoTarget.compare_exchange_strong(target, 0);
}

// A result that is not kMetaSuccess found nobody, whatever follows it: some servers send a
// zero-filled record after a failure.
void SearchResult(ProtocolContext& context, FrameReader frame, bool found) {
  frame.Seek(kMetaChunkSizeOffset);
  if (frame.Le16() == kChunkSizeNoUser || !found) {
    context.frontend.OnNoUsersFound();
    return;
  }
  frame.Seek(kSearchResultUinOffset);
  const uint32_t uin = frame.Le32();
  if (!frame.Ok()) return;  // no user to list
  const ShortInfo info = ReadShortInfo(frame);
  ShownFields shown;
  Show(info, shown);
  context.frontend.OnSearchResult(uin, shown.nickname, shown.first, shown.last, shown.email);
}

}  // namespace

void MetaInformationReply(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kMetaSubtypeOffset);
  const uint16_t subtype = frame.Le16();
  const bool found = frame.U8() == kMetaSuccess;
  if (!frame.Ok()) return;
  switch (subtype) {
    case kMetaShortInfo: ShortInfoReply(context, frame, found); break;
    case kMetaSearchResultByUin:
    case kMetaSearchResult:
    case kMetaLastSearchResult: SearchResult(context, frame, found); break;
    default: break;
  }
}

void AddedYouNotice(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kSnacFlagsOffset);
  const uint16_t flags = frame.Be16();
  frame.Seek(kSnacDataOffset);
  if (flags & kSnacFlagOptionalBlock) frame.Skip(frame.Be16());  // an optional TLV block comes first
  uint32_t uin;
  if (!ReadUin(frame, &uin)) return;
  context.frontend.OnAddedYou(uin);
  // The notice is acknowledged with an empty list edit.
  ListEdit(context.sink).End();
}
