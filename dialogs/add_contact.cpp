// The pending addition of a contact, asked for by the authorization and conversation windows.
#include "dialogs/add_contact.h"

#include "dialogs/not_sent.h"
#include "net/session_link.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "protocol/settings.h"
#include "util/text.h"

// The addition itself happens when the short-information reply arrives; the target is set
// before the request leaves, so that even a fast reply finds it, and put back if it never does.
bool AskToAddContact(HWND owner, uint32_t uin) {
  const uint32_t before = g_protocol.ShortInfoTarget.exchange(uin);
  FrameSink* sink = SessionFrameSink();
  if (!sink || !SendShortInfoRequest(*sink, uint32_t(ParseDecimal(g_settings.OwnUinText)), uin)) {
    uint32_t expected = uin;
    g_protocol.ShortInfoTarget.compare_exchange_strong(expected, before);
    TellNotSent(owner);
    return false;
  }
  return true;
}
