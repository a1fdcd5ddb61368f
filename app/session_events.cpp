// The dispatcher of the session's events.
#include "app/session_events.h"

#include "app/contact_commands.h"
#include "app/status_commands.h"
#include "dialogs/authorization.h"
#include "dialogs/details.h"
#include "dialogs/find_add.h"
#include "dialogs/message_window.h"
#include "net/session.h"
#include "net/session_events.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "util/growable.h"

namespace {

// Kept whatever became of their session: a text was received, and the user's own texts were
// handed to a connection.
bool KeptWhenStale(EventKind kind) {
  return kind == EventKind::kText || kind == EventKind::kTextWritten || kind == EventKind::kTextNotSent;
}

bool IsListChange(EventKind kind) {
  return kind == EventKind::kRosterContact || kind == EventKind::kPresence;
}

void ApplyListChanges(const SessionEvent* events) {
  bool begun = false;
  for (const SessionEvent* e = events; e; e = e->next) {
    if (!IsListChange(e->kind)) continue;
    if (!begun) BeginContactChanges();
    begun = true;
    if (e->kind == EventKind::kRosterContact)
      AddContactRow(e->Text(), e->uin, e->itemIds);
    else
      SetContactImageByUin(e->uin, int(e->value));
  }
  if (!begun) return;
  SortContactList();
  EndContactChanges();
}

// Each conversation's texts in the order they came, as one update; the conversations in the
// order of their first text.
void ShowTexts(SessionEvent* events) {
  Growable<const char*, 16> batch;
  for (SessionEvent* first = events; first; first = first->next) {
    if (first->kind != EventKind::kText) continue;
    batch.Truncate(0);
    for (SessionEvent* e = first; e; e = e->next) {
      if (e->kind != EventKind::kText || e->uin != first->uin) continue;
      batch.Add(e->Text());
      if (e != first) e->value = 1;  // shown with the first: skipped below
    }
    if (first->value == 0) ShowReceivedTexts(first->uin, batch.Items(), batch.Count());
  }
}

void Handle(HWND mainWindow, const SessionEvent& e) {
  switch (e.kind) {
    case EventKind::kAuthRequest: OpenAuthRequestWindow(e.Data()); break;
    case EventKind::kAuthReply: OpenAuthReplyWindow(e.Data()); break;
    case EventKind::kAuthRequestMessage:
      QueueNotice(mainWindow, ShowAuthRequestNotice, e.Data(), e.size);
      break;
    case EventKind::kSignedOn: OnSessionSignedOn(mainWindow, uint16_t(e.value)); break;
    case EventKind::kDetails: FillDetails(e.Text(0), e.Text(1), e.Text(2), e.Text(3)); break;
    case EventKind::kSearchResult:
      AddSearchResultRow(e.uin, e.Text(0), e.Text(1), e.Text(2), e.Text(3));
      break;
    case EventKind::kNoUsersFound: TellNoUsersFound(); break;
    case EventKind::kAddedYou: NoticeAddedYou(mainWindow, e.uin); break;
    case EventKind::kPendingContact: AddPendingContact(e.uin, e.Text(0), e.Text(1)); break;
    case EventKind::kSessionEnded: OnSessionEnded(mainWindow, e.value, e.uin != 0); break;
    case EventKind::kTextWritten: MarkTextWritten(e.uin, e.value); break;
    case EventKind::kTextNotSent: TellTextNotSent(e.uin, e.value); break;
    case EventKind::kRosterContact:
    case EventKind::kPresence:
    case EventKind::kText: break;  // done above
  }
}

}  // namespace

void OnSessionEvents(HWND mainWindow) {
  SessionEvent* events = TakeSessionEvents();
  // Stale events are unlinked first, so every pass below sees only what it may act on.
  const uint32_t current = CurrentSessionNumber();
  SessionEvent** link = &events;
  while (SessionEvent* e = *link) {
    if (e->session != 0 && e->session != current && !KeptWhenStale(e->kind)) {
      *link = e->next;
      e->next = nullptr;
      FreeEvents(e);
    } else {
      if (e->kind == EventKind::kText) e->value = 0;
      link = &e->next;
    }
  }
  ApplyListChanges(events);
  ShowTexts(events);
  for (const SessionEvent* e = events; e; e = e->next) Handle(mainWindow, *e);
  FreeEvents(events);
}
