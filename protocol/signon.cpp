// The sign-on answers: family versions and the own short information, the roster check,
// then everything that makes the session usable, and the switch to Online.
#include "protocol/capabilities.h"
#include "protocol/senders.h"
#include "protocol/status_frame.h"
#include "protocol/snac_handlers.h"
#include "protocol/templates.h"
#include "util/text.h"

namespace {

// SNAC(02,04), location information holding only the capabilities TLV 0x0005: Tovi takes UCS-2
// texts.
void SendCapabilities(FrameSink& sink) {
  uint8_t frame[kSnacDataOffset + 4 + kCapabilitySize];
  FrameWriter w(frame, sizeof frame);
  w.StartSnac(kFamilyLocation, kLocationSetInfo, 0x00000004);
  w.Tlv(0x0005, kCapabilityUtf8, kCapabilitySize);
  StampAndSend(sink, frame, w.Finish());
}

}  // namespace

uint32_t OwnUin(const ProtocolContext& context) {
  return uint32_t(ParseDecimal(context.settings.OwnUinText));
}

void AnswerServerReady(ProtocolContext& context) {
  SendImage(context.sink, kFamilyVersionsFrame);
  // The reply to the request below fills the own nickname.
  context.state.ShortInfoTarget = 1;
  const uint32_t own = OwnUin(context);
  SendShortInfoRequest(context.sink, own, own);
}

void AnswerFamilyVersions(ProtocolContext& context) { SendImage(context.sink, kRosterCheckFrame); }

void CompleteSignOn(ProtocolContext& context) {
  SendOfflineRequest(context.sink, OwnUin(context));
  SendImage(context.sink, kMessageParamsFrame);
  SendImage(context.sink, kRosterActivateFrame);
  // The status the user chose: after a reconnection, Away or Invisible never shows as Online.
  const uint16_t chosen = context.state.ChosenStatusWord;
  uint8_t status[kStatusFrameSize];
  BuildStatusFrame(status, kSignOnStatusFlags, chosen);
  StampAndSend(context.sink, status, sizeof status);
  // Before the client is ready, so the server hands the capabilities on with the first
  // presence others see.
  SendCapabilities(context.sink);
  SendImage(context.sink, kClientReadyFrame);
  context.frontend.OnSignedOn(chosen);
}
