// The window hand-offs the protocol code needs, and nothing more. The Win32 side carries
// each call to the user-interface thread; tests record them.
#pragma once
#include <cstdint>

#include "protocol/protocol_state.h"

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

class Frontend {
 public:
  // Contact list. The changes may be held and carried out together with the others of the
  // same received block (one unit on the user-interface thread, one sort), but always in the
  // order given, and before any later call below reaches the windows; so nothing reports back.
  // Adds a row with image 2.
  virtual void AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) = 0;
  // Gives the image to every row of uin (one contact may stand in several groups); nothing
  // when no row carries uin.
  virtual void SetContactImageByUin(uint32_t uin, int image) = 0;
  virtual bool HasRowWithItemIds(const uint8_t itemIds[4]) = 0;
  virtual bool HasRowWithUin(uint32_t uin) = 0;
  virtual void SortContactList() = 0;

  // A received text for the conversation with uin, already in the ANSI code page. The text
  // lives until the call returns.
  virtual void IncomingText(uint32_t uin, const char* text) = 0;
  // Authorization request or reply: the whole frame from its FLAP marker; its FLAP length
  // bounds it. The frame lives until the call returns.
  virtual void AuthRequest(const uint8_t* frame) = 0;
  virtual void AuthReply(const uint8_t* frame) = 0;
  // The modal Authorization Request dialog for a request that came as a message (the whole
  // frame image, bounded by its FLAP length). Shown without holding the caller.
  virtual void ShowAuthRequestDialog(const uint8_t* frame) = 0;

  // End of sign-on, as one step on the user-interface thread: state.StatusMode the chosen
  // status (SignedOnStatus), status line refreshed, its tray icon, "&Add User" enabled. No status command can
  // fall between them, so a status the user picks is never shown with another's icon.
  virtual void SignOnComplete(ProtocolState& state) = 0;

  // The short information for the open details window, its four texts as they are shown.
  virtual void SetDetails(const char* nickname, const char* first, const char* last, const char* email) = 0;
  // One directory search result row.
  virtual void AddSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                               const char* email) = 0;
  // Boxes; shown without holding the caller, which goes on with the next frame.
  virtual void ShowNoUsersFound() = 0;            // "No User(s) Were Found."
  virtual void ShowNotice(const char* text) = 0;  // caption "Tovi"

 protected:
  ~Frontend() = default;
};
