// Event records: one heap block each, the record then its data.
#include "protocol/session_events.h"

#include <cstring>
#include <new>

#include "protocol/frame.h"

namespace {

// Where the index-th text of the data begins, or null past the last: each text ends at its
// zero byte, and none is looked for past the data (bytes may follow the texts).
const uint8_t* TextAt(const uint8_t* at, const uint8_t* end, unsigned index) {
  for (; index > 0 && at < end; --index) {
    const void* zero = std::memchr(at, 0, size_t(end - at));
    at = zero ? static_cast<const uint8_t*>(zero) + 1 : end;
  }
  return at < end ? at : nullptr;
}

}  // namespace

const char* SessionEvent::Text(unsigned index) const {
  const uint8_t* at = TextAt(Data(), Data() + size, index);
  return at && std::memchr(at, 0, size_t(Data() + size - at)) ? reinterpret_cast<const char*>(at) : "";
}

const uint8_t* SessionEvent::Tail(unsigned texts, size_t* tailSize) const {
  const uint8_t* at = TextAt(Data(), Data() + size, texts);
  *tailSize = at ? size_t(Data() + size - at) : 0;
  return at ? at : Data() + size;
}

SessionEvent& EventChain::Add(EventKind kind, uint32_t session, uint32_t uin, uint32_t value, size_t size) {
  // Out of memory the plain allocator stops the program, as everywhere in it.
  auto* event = static_cast<SessionEvent*>(::operator new(sizeof(SessionEvent) + size));
  *event = {nullptr, kind, {}, session, uin, value, uint32_t(size)};
  *last_ = event;
  last_ = &event->next;
  return *event;
}

SessionEvent& EventChain::AddTexts(EventKind kind, uint32_t session, uint32_t uin, const char* const* texts,
                                   unsigned count) {
  size_t size = 0;
  for (unsigned i = 0; i < count; ++i) size += std::strlen(texts[i]) + 1;
  SessionEvent& event = Add(kind, session, uin, 0, size);
  char* at = reinterpret_cast<char*>(&event + 1);
  for (unsigned i = 0; i < count; ++i) {
    const size_t n = std::strlen(texts[i]) + 1;
    std::memcpy(at, texts[i], n);
    at += n;
  }
  return event;
}

void EventChain::Splice(EventChain& other) {
  if (!other.first_) return;
  *last_ = other.first_;
  last_ = other.last_;
  other.first_ = nullptr;
  other.last_ = &other.first_;
}

void EventChain::Append(SessionEvent* event) {
  *last_ = event;
  last_ = &event->next;
}

SessionEvent* EventChain::Release() {
  SessionEvent* events = first_;
  first_ = nullptr;
  last_ = &first_;
  return events;
}

void EventChain::Free() { FreeEvents(Release()); }

void FreeEvents(SessionEvent* events) {
  while (events) {
    SessionEvent* next = events->next;
    ::operator delete(events);
    events = next;
  }
}

void EventFrontend::OnRosterContact(const char* text, uint32_t uin, const uint8_t itemIds[4],
                                    const uint8_t* record, size_t recordSize) {
  const size_t textSize = std::strlen(text) + 1;
  SessionEvent& event = chain_.Add(EventKind::kRosterContact, session_, uin, 0, textSize + recordSize);
  std::memcpy(event.itemIds, itemIds, 4);
  auto* data = reinterpret_cast<uint8_t*>(&event + 1);
  std::memcpy(data, text, textSize);
  if (recordSize) std::memcpy(data + textSize, record, recordSize);
}

void EventFrontend::OnRosterGroup(uint16_t id, const char* name) {
  chain_.AddTexts(EventKind::kRosterGroup, session_, 0, &name, 1).value = id;
}

void EventFrontend::OnGroupOrder(const uint16_t* ids, size_t count) {
  SessionEvent& event = chain_.Add(EventKind::kGroupOrder, session_, 0, 0, count * sizeof *ids);
  if (count) std::memcpy(&event + 1, ids, count * sizeof *ids);
}

void EventFrontend::OnPresence(uint32_t uin, int image) {
  chain_.Add(EventKind::kPresence, session_, uin, uint32_t(image));
}

void EventFrontend::OnRenameAnswer(uint16_t code) { chain_.Add(EventKind::kRenameAnswer, session_, 0, code); }

void EventFrontend::OnText(uint32_t uin, const char* text) {
  chain_.AddTexts(EventKind::kText, session_, uin, &text, 1);
}

void EventFrontend::AddFrame(EventKind kind, const uint8_t* frame) {
  const size_t size = FlapFrameSize(frame);
  SessionEvent& event = chain_.Add(kind, session_, 0, 0, size);
  std::memcpy(&event + 1, frame, size);
}

void EventFrontend::OnAuthRequest(const uint8_t* frame) { AddFrame(EventKind::kAuthRequest, frame); }
void EventFrontend::OnAuthReply(const uint8_t* frame) { AddFrame(EventKind::kAuthReply, frame); }
void EventFrontend::OnAuthRequestMessage(const uint8_t* frame) {
  AddFrame(EventKind::kAuthRequestMessage, frame);
}

void EventFrontend::OnSignedOn(uint16_t statusWord) {
  signedOn_ = true;
  chain_.Add(EventKind::kSignedOn, session_, 0, statusWord);
}

void EventFrontend::OnDetails(const char* nickname, const char* first, const char* last, const char* email) {
  const char* texts[] = {nickname, first, last, email};
  chain_.AddTexts(EventKind::kDetails, session_, 0, texts, 4);
}

void EventFrontend::OnSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                                   const char* email) {
  const char* texts[] = {nickname, first, last, email};
  chain_.AddTexts(EventKind::kSearchResult, session_, uin, texts, 4);
}

void EventFrontend::OnNoUsersFound() { chain_.Add(EventKind::kNoUsersFound, session_, 0, 0); }

void EventFrontend::OnAddedYou(uint32_t uin) { chain_.Add(EventKind::kAddedYou, session_, uin, 0); }

void EventFrontend::OnPendingContact(uint32_t uin, const char* stored, const char* shown) {
  const char* texts[] = {stored, shown};
  chain_.AddTexts(EventKind::kPendingContact, session_, uin, texts, 2);
}
