// The session thread's hand-offs to the windows: the Win32 side of Frontend, and the entries
// the session's receive loop hands every frame and the end of every received block to.
#pragma once
#include <windows.h>

#include <cstddef>
#include <cstdint>

#include "protocol/frontend.h"
#include "resources/window_messages.h"

// Carries each hand-off to the user-interface thread: contact-list work as synchronous units
// there, notices as sent (not posted) messages to `mainWindow`, boxes and the modal
// Authorization Request dialog queued for that thread (the calling thread does not wait).
// While the thread dispatches a received block (DispatchSessionFrame) the list changes and
// received texts are held and carried out at its end (EndSessionBlock), or before any other
// hand-off, whichever comes first: the list changes as one unit, then each conversation's
// texts as one update of its window.
class SessionFrontend : public Frontend {
 public:
  explicit SessionFrontend(HWND mainWindow) : mainWindow_(mainWindow) {}

  void AddContactRow(const char* text, uint32_t uin, const uint8_t itemIds[4]) override;
  void SetContactImageByUin(uint32_t uin, int image) override;
  bool HasRowWithItemIds(const uint8_t itemIds[4]) override;
  bool HasRowWithUin(uint32_t uin) override;
  void SortContactList() override;
  void IncomingText(uint32_t uin, const char* text) override;
  void AuthRequest(const uint8_t* frame) override;
  void AuthReply(const uint8_t* frame) override;
  void ShowAuthRequestDialog(const uint8_t* frame) override;
  void SignOnComplete(ProtocolState& state) override;
  void SetDetails(const char* nickname, const char* first, const char* last, const char* email) override;
  void AddSearchResult(uint32_t uin, const char* nickname, const char* first, const char* last,
                       const char* email) override;
  void ShowNoUsersFound() override;
  void ShowNotice(const char* text) override;

 private:
  HWND mainWindow_;
};

// UM_SESSIONBOX: shows the first waiting box (modal, owned as the session asked).
void ShowSessionBox();

// Matches the session's frame hand-off: dispatches one channel-2 frame with the session's
// sink, the settings, the shared protocol state and the windows of `mainWindow`.
void DispatchSessionFrame(HWND mainWindow, const uint8_t* frame, size_t size);
// Matches the session's end-of-block hand-off: carries out the list changes the block's
// frames asked for, in one unit on the user-interface thread with at most one sort, then shows
// its texts; with `stopped` (the session was ended meanwhile, and the list is being emptied)
// drops the list changes but still shows the texts, which were received.
void EndSessionBlock(HWND mainWindow, bool stopped);
