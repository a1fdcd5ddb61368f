// The dispatch table: every SNAC the session server sends comes here and goes to its
// handler; anything not listed is ignored without a word.
#include "protocol/dispatch.h"

#include "protocol/snac_handlers.h"
#include "protocol/typing.h"

namespace {

constexpr uint16_t kSnacFlagMoreFollows = 0x0001;

// The frame from its FLAP marker, whole: the windows read it by its own FLAP length.
bool IsWhole(const uint8_t* frame, size_t size) { return FlapFrameSize(frame) <= size; }

void MetaReply(ProtocolContext& context, FrameReader frame) {
  frame.Seek(kMetaTypeOffset);
  const uint16_t type = frame.Le16();
  if (!frame.Ok()) return;
  switch (type) {
    case kMetaOfflineMessagesEnd: OfflineMessagesEnd(context); break;
    case kMetaOfflineMessage: OfflineMessage(context, frame); break;
    case kMetaInformation: MetaInformationReply(context, frame); break;
    default: break;
  }
}

}  // namespace

void DispatchSnac(ProtocolContext& context, const uint8_t* frame, size_t size) {
  FrameReader reader = FrameReader::OverFrame(frame, size);
  if (reader.Size() < kSnacDataOffset) return;  // no whole SNAC header
  const uint16_t family = GetBe16(frame + kSnacFamilyOffset);
  const uint16_t subtype = GetBe16(frame + kSnacSubtypeOffset);
  switch (SnacId(family, subtype)) {
    case SnacId(kFamilyGeneric, kGenericServerReady): AnswerServerReady(context); break;
    case SnacId(kFamilyGeneric, kGenericFamilyVersionsReply): AnswerFamilyVersions(context); break;
    case SnacId(kFamilyBuddy, kBuddyOnline): ContactOnline(context, reader); break;
    case SnacId(kFamilyBuddy, kBuddyOffline): ContactOffline(context, reader); break;
    case SnacId(kFamilyIcbm, kIcbmIncomingMessage): IncomingMessage(context, reader); break;
    case SnacId(kFamilyIcbm, kIcbmTypingNotice): TypingNoticeReceived(context, reader); break;
    case SnacId(kFamilySsi, kSsiRoster):
      ParseRoster(context, reader);
      // A long list comes in parts, each but the last flagged "more follows"; the session is
      // made usable once, when the whole list is there.
      if (!(GetBe16(frame + kSnacFlagsOffset) & kSnacFlagMoreFollows)) CompleteSignOn(context);
      break;
    case SnacId(kFamilySsi, kSsiAuthRequest):
      if (IsWhole(frame, size)) context.frontend.OnAuthRequest(frame);
      break;
    case SnacId(kFamilySsi, kSsiAuthReply):
      if (IsWhole(frame, size)) context.frontend.OnAuthReply(frame);
      break;
    case SnacId(kFamilySsi, kSsiAddedYou): AddedYouNotice(context, reader); break;
    case SnacId(kFamilySsi, kSsiEditAck): EditAnswer(context, reader); break;
    case SnacId(kFamilyIcqMeta, kIcqMetaReply): MetaReply(context, reader); break;
    default: break;  // family 9, SNAC(04,0B) and everything else
  }
}
