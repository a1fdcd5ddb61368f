// Event records: one heap block each, the record then its data.
#include "protocol/session_events.h"

#include <cstring>
#include <new>

#include "protocol/frame.h"
#include "protocol/typing.h"
#include "util/unicode.h"

// Packs what the session reports into single heap blocks, a fixed record followed by its variable
// data, and links them in order. EventFrontend fills the blocks through its EventChain; Release
// hands the whole list to a new owner, who reads the data back with Text and Tail and ends with
// FreeEvents. The texts are read in place as 16-bit units, which is why the record's size must
// keep them aligned.
static_assert(sizeof(SessionEvent) % alignof(char16_t) == 0, "texts after a record stand aligned");

namespace {

// Where the data's units after the first `count` texts begin, or null when fewer texts are
// there: each text ends at its terminator, and none is looked for past the data (bytes may
// follow the texts).
const char16_t* SkipTexts(const char16_t* at, const char16_t* end, unsigned count) {
  for (; count > 0; --count) {
    while (at < end && *at != 0) ++at;
    // The last text has no terminator within the data, so it does not count as a text.
    if (at == end) return nullptr;
    ++at;
  }
  // This may equal end, when the last terminator is the last unit; callers must not read there
  // unchecked.
  return at;
}

}  // namespace

const char16_t* SessionEvent::Text(unsigned index) const {
  const char16_t* begin = reinterpret_cast<const char16_t*>(Data());
  const char16_t* end = begin + size / sizeof(char16_t);
  const char16_t* at = SkipTexts(begin, end, index);
  // The second call proves that the text at this place is terminated before its end. With "ab" and
  // "c" stored, index 1 gives "c"; index 2 stands at the end, the check fails and the result is an
  // empty text, never null.
  return at && SkipTexts(at, end, 1) ? at : u"";
}

// The data's size may be odd, because raw bytes can follow the texts. Halving it only limits the
// search for terminators; the tail is measured in bytes, so its last odd byte is kept. A 6-byte
// text and a 21-byte record give a tail of 21.
const uint8_t* SessionEvent::Tail(unsigned texts, size_t* tailSize) const {
  const char16_t* begin = reinterpret_cast<const char16_t*>(Data());
  const char16_t* at = SkipTexts(begin, begin + size / sizeof(char16_t), texts);
  // With too few texts the tail is empty and starts at the data's end.
  const uint8_t* tail = at ? reinterpret_cast<const uint8_t*>(at) : Data() + size;
  *tailSize = size_t(Data() + size - tail);
  return tail;
}

// Allocates the record and its data in one block and links it at the end. The data is left
// unfilled: the caller must write all of its bytes through the returned reference, which is good
// until the record is freed.
SessionEvent& EventChain::Add(EventKind kind, uint32_t session, uint32_t uin, uint32_t value, size_t size) {
  // Out of memory the plain allocator stops the program, as everywhere in it.
  auto* event = static_cast<SessionEvent*>(::operator new(sizeof(SessionEvent) + size));
  *event = {nullptr, kind, false, {}, session, uin, value, uint32_t(size)};
  *last_ = event;
  // last_ holds the address of the link to fill next: first_ in an empty chain, otherwise the last
  // record's next. Adding therefore needs neither a walk nor a special case.
  last_ = &event->next;
  return *event;
}

SessionEvent& EventChain::AddTexts(EventKind kind, uint32_t session, uint32_t uin,
                                   const char16_t* const* texts, unsigned count) {
  size_t units = 0;
  // The 1 is the terminator, stored even for an empty text so that the texts after it keep their
  // index.
  for (unsigned i = 0; i < count; ++i) units += WideLength(texts[i]) + 1;
  SessionEvent& event = Add(kind, session, uin, 0, units * sizeof(char16_t));
  char16_t* at = reinterpret_cast<char16_t*>(&event + 1);
  for (unsigned i = 0; i < count; ++i) {
    const size_t n = WideLength(texts[i]) + 1;
    std::memcpy(at, texts[i], n * sizeof(char16_t));
    at += n;
  }
  return event;
}

// Moves all of other's records behind this chain's own without copying; other is left empty and
// can be used again.
void EventChain::Splice(EventChain& other) {
  // An empty chain's last_ points at its own first_. Taking that over would make later records
  // here land in the other chain.
  if (!other.first_) return;
  *last_ = other.first_;
  last_ = other.last_;
  other.first_ = nullptr;
  other.last_ = &other.first_;
}

// Takes over a single record made elsewhere. Its next must already be null, as it is not cleared
// here and the following link is written there.
void EventChain::Append(SessionEvent* event) {
  *last_ = event;
  last_ = &event->next;
}

// Ownership of the records passes to the caller; null when there are none.
SessionEvent* EventChain::Release() {
  SessionEvent* events = first_;
  first_ = nullptr;
  // Without this the next Add would write into a record that now belongs to the caller.
  last_ = &first_;
  return events;
}

void EventChain::Free() { FreeEvents(Release()); }

void FreeEvents(SessionEvent* events) {
  while (events) {
    // Read before the block is freed, since the link lies inside it.
    SessionEvent* next = events->next;
    ::operator delete(events);
    events = next;
  }
}

// The text with its terminator comes first and the raw record right behind it, so Text(0) and
// Tail(1) find them. Both are copied, so the event does not depend on the frame they came from.
void EventFrontend::OnRosterContact(const char16_t* text, uint32_t uin, const uint8_t itemIds[4],
                                    const uint8_t* record, size_t recordSize) {
  const size_t textSize = (WideLength(text) + 1) * sizeof(char16_t);
  SessionEvent& event = chain_.Add(EventKind::kRosterContact, session_, uin, 0, textSize + recordSize);
  std::memcpy(event.itemIds, itemIds, 4);
  auto* data = reinterpret_cast<uint8_t*>(&event + 1);
  std::memcpy(data, text, textSize);
  if (recordSize) std::memcpy(data + textSize, record, recordSize);
}

void EventFrontend::OnRosterGroup(uint16_t id, const char16_t* name) {
  chain_.AddTexts(EventKind::kRosterGroup, session_, 0, &name, 1).value = id;
}

void EventFrontend::OnGroupOrder(const uint16_t* ids, size_t count) {
  SessionEvent& event = chain_.Add(EventKind::kGroupOrder, session_, 0, 0, count * sizeof *ids);
  if (count) std::memcpy(&event + 1, ids, count * sizeof *ids);
}

void EventFrontend::OnPresence(uint32_t uin, int image, bool takesUcs2) {
  chain_.Add(EventKind::kPresence, session_, uin, uint32_t(image)).takesUcs2 = takesUcs2;
}

void EventFrontend::OnRenameAnswer(uint16_t code) { chain_.Add(EventKind::kRenameAnswer, session_, 0, code); }

void EventFrontend::OnText(uint32_t uin, const char16_t* text, int64_t sentTime) {
  // The record keeps 32 bits: a time it cannot hold is taken as now.
  chain_.AddTexts(EventKind::kText, session_, uin, &text, 1).value =
      sentTime > 0 && sentTime <= int64_t(UINT32_MAX) ? uint32_t(sentTime) : 0;
}

void EventFrontend::OnTypingNotice(uint32_t uin, TypingNotice notice) {
  chain_.Add(EventKind::kTypingNotice, session_, uin, uint32_t(notice));
}

void EventFrontend::AddFrame(EventKind kind, const uint8_t* frame) {
  // The size comes from the frame's own header, so the caller's buffer must really hold that many
  // bytes.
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

void EventFrontend::OnDetails(const char16_t* nickname, const char16_t* first, const char16_t* last,
                              const char16_t* email) {
  // This order is the index the reader passes to Text: 0 nickname, 1 first, 2 last, 3 email.
  // OnSearchResult keeps the same order.
  const char16_t* texts[] = {nickname, first, last, email};
  chain_.AddTexts(EventKind::kDetails, session_, 0, texts, 4);
}

void EventFrontend::OnSearchResult(uint32_t uin, const char16_t* nickname, const char16_t* first,
                                   const char16_t* last, const char16_t* email) {
  const char16_t* texts[] = {nickname, first, last, email};
  chain_.AddTexts(EventKind::kSearchResult, session_, uin, texts, 4);
}

void EventFrontend::OnNoUsersFound() { chain_.Add(EventKind::kNoUsersFound, session_, 0, 0); }

void EventFrontend::OnAddedYou(uint32_t uin) { chain_.Add(EventKind::kAddedYou, session_, uin, 0); }

void EventFrontend::OnPendingContact(uint32_t uin, const char16_t* nickname) {
  chain_.AddTexts(EventKind::kPendingContact, session_, uin, &nickname, 1);
}
