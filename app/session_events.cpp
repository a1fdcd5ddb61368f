// The dispatcher of the session's events.
#include "app/session_events.h"

#include "app/contact_commands.h"
#include "app/contact_rename.h"
#include "app/status_commands.h"
#include "dialogs/authorization.h"
#include "dialogs/conversation_history.h"
#include "dialogs/details.h"
#include "dialogs/find_add.h"
#include "dialogs/message_window.h"
#include "net/session.h"
#include "net/session_events.h"
#include "protocol/arrival_rule.h"
#include "protocol/typing.h"
#include "platform/wide.h"
#include "resources/window_messages.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/entry_time.h"
#include "ui/sounds.h"
#include "util/growable.h"

namespace {

// Kept whatever became of their session: a text was received, and the user's own texts were
// handed to a connection.
bool KeptWhenStale(EventKind kind) {
  return kind == EventKind::kText || kind == EventKind::kTextWritten || kind == EventKind::kTextNotSent;
}

bool IsListChange(EventKind kind) {
  return kind == EventKind::kRosterContact || kind == EventKind::kRosterGroup ||
         kind == EventKind::kGroupOrder || kind == EventKind::kPresence;
}

void ApplyListChange(const SessionEvent& e) {
  size_t size = 0;
  const uint8_t* tail = e.Tail(1, &size);
  switch (e.kind) {
    case EventKind::kRosterContact: AddContactRow(AsWide(e.Text()), e.uin, e.itemIds, tail, size); break;
    case EventKind::kRosterGroup: AddContactGroup(uint16_t(e.value), AsWide(e.Text())); break;
    case EventKind::kGroupOrder:
      SetContactGroupOrder(reinterpret_cast<const uint16_t*>(e.Data()), e.size / sizeof(uint16_t));
      break;
    default: SetContactPresence(e.uin, int(e.value), e.takesUcs2); break;
  }
}

// The events taken from the queue and not acted on yet, in order. The window acts on them a
// unit at a time (all the list changes at once, one conversation's texts, one other event) and
// goes back to its message loop between units, so a burst that opens a hundred conversations
// never keeps it from the user for long.
EventChain g_pending;

bool Stale(const SessionEvent& e) {
  return e.session != 0 && e.session != CurrentSessionNumber() && !KeptWhenStale(e.kind);
}

// Takes out of the pending events the first one, and with `alike` every later one that
// matches it, as a chain in order.
template <class Alike>
SessionEvent* TakeFirst(Alike&& alike) {
  SessionEvent* all = g_pending.Release();
  SessionEvent* taken = nullptr;
  SessionEvent** takenEnd = &taken;
  EventChain rest;
  SessionEvent* first = all;
  while (SessionEvent* e = all) {
    all = e->next;
    e->next = nullptr;
    if (e == first || alike(*first, *e)) {
      *takenEnd = e;
      takenEnd = &e->next;
    } else {
      rest.Append(e);
    }
  }
  g_pending.Splice(rest);
  return taken;
}

// When a contact coming online is announced with a sound.
ArrivalRule g_arrivals;

// Whether the presence is a contact's coming online: the list shows it offline now.
bool ComesOnline(const SessionEvent& e) {
  int shown = kImageOffline;
  return e.kind == EventKind::kPresence && int(e.value) != kImageOffline &&
         ReadContactRow(FindRowByUin(e.uin), nullptr, 0, &shown, nullptr) && shown == kImageOffline;
}

// Every pending list change, as one unit: one sort, one drawing, at most one sound.
void ApplyListChanges() {
  SessionEvent* all = g_pending.Release();
  EventChain changes, rest;
  while (SessionEvent* e = all) {
    all = e->next;
    e->next = nullptr;
    (IsListChange(e->kind) ? changes : rest).Append(e);
  }
  g_pending.Splice(rest);
  if (changes.Empty()) return;
  bool arrival = false;
  BeginContactChanges();
  for (const SessionEvent* e = changes.First(); e; e = e->next) {
    if (ComesOnline(*e) && g_arrivals.Announce(TickMilliseconds())) arrival = true;
    ApplyListChange(*e);
  }
  SortContactList();
  EndContactChanges();
  if (arrival) PlayToviSound(Sound::kOnline);
}

// One conversation's texts, in the order they came, as one update. A text that did not wait
// on the server was sent as it came.
void ShowTexts(const SessionEvent* texts) {
  Growable<IncomingText, 16> batch;
  const int64_t now = CurrentUtcSeconds();
  for (const SessionEvent* e = texts; e; e = e->next)
    batch.Add({AsWide(e->Text()), e->value ? int64_t(e->value) : now});
  ShowReceivedTexts(texts->uin, batch.Items(), batch.Count());
}

void Handle(HWND mainWindow, const SessionEvent& e) {
  switch (e.kind) {
    case EventKind::kAuthRequest: OpenAuthRequestWindow(e.Data()); break;
    case EventKind::kAuthReply: OpenAuthReplyWindow(e.Data()); break;
    case EventKind::kAuthRequestMessage:
      QueueNotice(mainWindow, ShowAuthRequestNotice, e.Data(), e.size);
      break;
    case EventKind::kSignedOn:
      g_arrivals.SignedOn(TickMilliseconds());
      OnSessionSignedOn(mainWindow, uint16_t(e.value));
      break;
    case EventKind::kDetails:
      FillDetails(AsWide(e.Text(0)), AsWide(e.Text(1)), AsWide(e.Text(2)), AsWide(e.Text(3)));
      break;
    case EventKind::kSearchResult:
      AddSearchResultRow(e.uin, AsWide(e.Text(0)), AsWide(e.Text(1)), AsWide(e.Text(2)), AsWide(e.Text(3)));
      break;
    case EventKind::kNoUsersFound: TellNoUsersFound(); break;
    case EventKind::kAddedYou: NoticeAddedYou(mainWindow, e.uin); break;
    case EventKind::kPendingContact: AddPendingContact(e.uin, AsWide(e.Text())); break;
    case EventKind::kSessionEnded:
      g_arrivals.SignedOff();
      OnSessionEnded(mainWindow, e.value, e.uin != 0);
      break;
    case EventKind::kTypingNotice: ShowTypingNotice(e.uin, TypingNotice(e.value)); break;
    case EventKind::kTextWritten: MarkTextWritten(e.uin, e.value); break;
    case EventKind::kTextNotSent: TellTextNotSent(e.uin, e.value); break;
    case EventKind::kRenameAnswer: AnswerRename(mainWindow, uint16_t(e.value)); break;
    case EventKind::kRosterContact:
    case EventKind::kRosterGroup:
    case EventKind::kGroupOrder:
    case EventKind::kPresence:
    case EventKind::kText: break;  // done above
  }
}

}  // namespace

void OnSessionEvents(HWND mainWindow) {
  for (SessionEvent* e = TakeSessionEvents(); e;) {
    SessionEvent* next = e->next;
    e->next = nullptr;
    g_pending.Append(e);
    e = next;
  }
  // Staleness is asked as each unit is done: the user may go Offline, or on again, between.
  SessionEvent* all = g_pending.Release();
  EventChain kept;
  while (SessionEvent* e = all) {
    all = e->next;
    e->next = nullptr;
    if (Stale(*e))
      FreeEvents(e);
    else
      kept.Append(e);
  }
  g_pending.Splice(kept);
  ApplyListChanges();
  if (g_pending.Empty()) return;
  SessionEvent* unit = TakeFirst([](const SessionEvent& first, const SessionEvent& e) {
    return first.kind == EventKind::kText && e.kind == EventKind::kText && e.uin == first.uin;
  });
  if (unit->kind == EventKind::kText)
    ShowTexts(unit);
  else
    Handle(mainWindow, *unit);
  FreeEvents(unit);
  // The rest after whatever waits in the message loop now.
  if (!g_pending.Empty()) PostMessageW(mainWindow, UM_SESSIONEVENTS, 0, 0);
}
