// The sign-on answers: family versions and the own short information, the roster check,
// then everything that makes the session usable, and the switch to Online.
#include "handlers/senders.h"
#include "handlers/snac_handlers.h"
#include "handlers/templates.h"
#include "util/text.h"

uint32_t OwnUin(const ProtocolContext& context) {
  return uint32_t(ParseDecimal(context.settings.OwnUinText));
}

void SignOnStep1(ProtocolContext& context) {
  SendImage(context.sink, kFamilyVersionsFrame);
  // The reply to the request below fills the own nickname.
  context.state.ShortInfoTarget = 1;
  const uint32_t own = OwnUin(context);
  SendShortInfoRequest(context.sink, own, own);
}

void SignOnStep2(ProtocolContext& context) { SendImage(context.sink, kRosterCheckFrame); }

void SignOnStep3(ProtocolContext& context) {
  SendOfflineRequest(context.sink, OwnUin(context));
  SendImage(context.sink, kMessageParamsFrame);
  SendImage(context.sink, kRosterActivateFrame);
  SendImage(context.sink, kInitialStatusFrame);
  SendImage(context.sink, kClientReadyFrame);
  context.frontend.SignOnComplete(context.state);
}
