// What the protocol handlers tell the windows, and nothing more. Every call is a notice: it
// asks nothing back, so the session never waits for the windows. The Win32 side turns each
// call into an owned event record for the user-interface thread (protocol/session_events.h);
// tests record them.
#pragma once
#include <cstddef>
#include <cstdint>

enum class TypingNotice : uint16_t;  // protocol/typing.h

struct ContactEntry {
  uint32_t uin;
  uint8_t itemIds[4];  // SSI group id then item id, both in wire order
};

// ContactImage: index into the contact image list.
enum ContactImage : int {
  kImageInvisible = 0,  // never on a row
  kImageOnline = 1,
  kImageOffline = 2,
  kImageAway = 3,
  kImageNotAvailable = 4,
};

// Every text is UTF-16, decoded once from what the server sent (util/received_wide.h), and
// lives only until the call returns.
class Frontend {
 public:
  // A contact of the server-stored list: its row text, Uin, item ids (its group id first) and
  // its item record as received, from its name length to its TLV block's end (a rename sends
  // it back). Shown offline until its presence comes; the list keeps its own order. Copied.
  virtual void OnRosterContact(const char16_t* text, uint32_t uin, const uint8_t itemIds[4],
                               const uint8_t* record, size_t recordSize) = 0;
  // A group of the server-stored list: its id and its name as shown. Copied.
  virtual void OnRosterGroup(uint16_t id, const char16_t* name) = 0;
  // The groups' order: the ids the master group lists. Copied.
  virtual void OnGroupOrder(const uint16_t* ids, size_t count) = 0;
  // The contact's presence as a picture (every row of it: one contact may stand in several
  // groups), and whether its client announced the UTF-8-messages capability, which says it
  // reads texts sent as UCS-2 (always false for a contact gone offline).
  virtual void OnPresence(uint32_t uin, int image, bool takesUcs2) = 0;
  // The server's answer to a rename, the oldest one not answered yet: its status word
  // (kEditDone when the item was changed).
  virtual void OnRenameAnswer(uint16_t code) = 0;

  // A received text from uin. Copied: the text lives until the call returns. `sentTime` is
  // when it was sent (seconds since 1970, UTC) for a text that waited on the server while the
  // user was away; 0 for one that comes as it is sent.
  virtual void OnText(uint32_t uin, const char16_t* text, int64_t sentTime) = 0;
  // How far uin has got with a text for the user.
  virtual void OnTypingNotice(uint32_t uin, TypingNotice notice) = 0;
  // Authorization request or reply: the whole frame from its FLAP marker; its FLAP length
  // bounds it. Copied.
  virtual void OnAuthRequest(const uint8_t* frame) = 0;
  virtual void OnAuthReply(const uint8_t* frame) = 0;
  // An authorization request that came as a message, laid out as a frame like the above.
  virtual void OnAuthRequestMessage(const uint8_t* frame) = 0;

  // The sign-on has completed, announcing `statusWord` (what the user had chosen by then).
  virtual void OnSignedOn(uint16_t statusWord) = 0;

  // The short information the details window asked for, its four texts.
  virtual void OnDetails(const char16_t* nickname, const char16_t* first, const char16_t* last,
                         const char16_t* email) = 0;
  // One directory search result row.
  virtual void OnSearchResult(uint32_t uin, const char16_t* nickname, const char16_t* first,
                              const char16_t* last, const char16_t* email) = 0;
  // A search found nobody: "No User(s) Were Found."
  virtual void OnNoUsersFound() = 0;
  // uin put the user on their contact list.
  virtual void OnAddedYou(uint32_t uin) = 0;
  // The short information of a contact the user asked to add from an authorization request:
  // the windows add it, under the nickname the directory gave, unless it is listed by then.
  virtual void OnPendingContact(uint32_t uin, const char16_t* nickname) = 0;

 protected:
  ~Frontend() = default;
};
