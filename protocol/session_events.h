// The one way from the session to the windows: everything the session has for them becomes an
// owned event record (its kind and a copy of its data), chained in the order it happened. The
// session thread gathers the records of one received block and hands the chain over whole;
// the user-interface thread takes them and acts on each (app/session_events.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/frontend.h"

enum class EventKind : uint8_t {
  // From the handlers (Frontend): uin, value and data as each names.
  kRosterContact,       // uin, itemIds, data: the row text, then the item record (Tail(1))
  kPresence,            // uin, value: the picture, takesUcs2: its capability
  kText,                // uin, value: when it was sent (0: now), data: the text
  kAuthRequest,         // data: the frame
  kAuthReply,           // data: the frame
  kAuthRequestMessage,  // data: the frame
  kSignedOn,            // value: the status word announced
  kDetails,             // data: nickname, first, last, e-mail
  kSearchResult,        // uin, data: nickname, first, last, e-mail
  kNoUsersFound,        //
  kAddedYou,            // uin
  kPendingContact,      // uin, data: the nickname
  kRosterGroup,         // value: the group id, data: its name
  kGroupOrder,          // data: the group ids in order, 16-bit each
  kRenameAnswer,        // value: the status word
  kTypingNotice,        // uin, value: the TypingNotice
  // From the session itself.
  kSessionEnded,  // value: why (SessionEnd), uin: 1 when it had signed on
  kTextWritten,   // uin: the conversation, value: the entry; all its bytes are on the wire
  kTextNotSent,   // uin: the conversation, value: the entry; the session ended before it went
};

struct SessionEvent {
  SessionEvent* next;
  EventKind kind;
  bool takesUcs2;  // kPresence: the contact reads texts sent as UCS-2
  uint8_t itemIds[4];
  uint32_t session;  // the session it belongs to; 0 for none
  uint32_t uin;
  uint32_t value;
  uint32_t size;  // bytes of data after the record

  const uint8_t* Data() const { return reinterpret_cast<const uint8_t*>(this + 1); }
  // The index-th of the texts of the data (UTF-16, each with its terminator); empty past the
  // last, or for units after the texts that hold no whole text.
  const char16_t* Text(unsigned index = 0) const;
  // The bytes after the first `texts` texts of the data, and in *size how many.
  const uint8_t* Tail(unsigned texts, size_t* size) const;
};

// Events in order; owns them. Not shared between threads: it is handed over whole.
class EventChain {
 public:
  EventChain() = default;
  ~EventChain() { Free(); }
  EventChain(const EventChain&) = delete;
  EventChain& operator=(const EventChain&) = delete;

  bool Empty() const { return first_ == nullptr; }
  // A new record at the end, with room for `size` bytes of data (filled by the caller).
  SessionEvent& Add(EventKind kind, uint32_t session, uint32_t uin, uint32_t value, size_t size = 0);
  // The same with `count` UTF-16 texts (each with its terminator) as its data.
  SessionEvent& AddTexts(EventKind kind, uint32_t session, uint32_t uin, const char16_t* const* texts,
                         unsigned count);
  // Moves every event of `other` to the end of this chain.
  void Splice(EventChain& other);
  // Puts one event (taken from another chain, its `next` null) at the end.
  void Append(SessionEvent* event);
  const SessionEvent* First() const { return first_; }
  // Gives the events up: the caller owns them (FreeEvents).
  SessionEvent* Release();
  void Free();

 private:
  SessionEvent* first_ = nullptr;
  SessionEvent** last_ = &first_;
};

// Frees a chain of events that was released.
void FreeEvents(SessionEvent* events);

// The Frontend the session works with: each call becomes a record on `chain`, stamped with
// the session's number.
class EventFrontend final : public Frontend {
 public:
  EventFrontend(EventChain& chain, uint32_t session) : chain_(chain), session_(session) {}

  void OnRosterContact(const char16_t* text, uint32_t uin, const uint8_t itemIds[4], const uint8_t* record,
                       size_t recordSize) override;
  void OnRosterGroup(uint16_t id, const char16_t* name) override;
  void OnGroupOrder(const uint16_t* ids, size_t count) override;
  void OnPresence(uint32_t uin, int image, bool takesUcs2) override;
  void OnRenameAnswer(uint16_t code) override;
  void OnText(uint32_t uin, const char16_t* text, int64_t sentTime) override;
  void OnTypingNotice(uint32_t uin, TypingNotice notice) override;
  void OnAuthRequest(const uint8_t* frame) override;
  void OnAuthReply(const uint8_t* frame) override;
  void OnAuthRequestMessage(const uint8_t* frame) override;
  void OnSignedOn(uint16_t statusWord) override;
  void OnDetails(const char16_t* nickname, const char16_t* first, const char16_t* last,
                 const char16_t* email) override;
  void OnSearchResult(uint32_t uin, const char16_t* nickname, const char16_t* first, const char16_t* last,
                      const char16_t* email) override;
  void OnNoUsersFound() override;
  void OnAddedYou(uint32_t uin) override;
  void OnPendingContact(uint32_t uin, const char16_t* nickname) override;

  // Whether a sign-on completed through this front end.
  bool SignedOn() const { return signedOn_; }

 private:
  void AddFrame(EventKind kind, const uint8_t* frame);
  EventChain& chain_;
  uint32_t session_;
  bool signedOn_ = false;
};
