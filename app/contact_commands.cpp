// The commands on the focused contact and the main window's handling of received texts and
// authorization notices.
#include "app/contact_commands.h"

#include "dialogs/authorization.h"
#include "dialogs/details.h"
#include "dialogs/message_window.h"
#include "net/session_link.h"
#include "protocol/delete_item_frame.h"
#include "protocol/senders.h"
#include "resources/resource_ids.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

constexpr char kNotDeletedText[] = "The contact was not deleted: you are not connected.";

// The focused row's record. With no focused row there is nothing to act on, and no other
// row's record may stand in for it.
bool ReadFocused(int* row, ContactEntry* entry) {
  *row = FocusedContact();
  return ReadContactEntry(*row, entry);
}

void SendMessageToFocused() {
  int row;
  ContactEntry entry;
  if (ReadFocused(&row, &entry)) OpenMessageWindow(entry.uin);
}

void ViewFocusedDetails(HWND mainWindow) {
  int row;
  ContactEntry entry;
  if (ReadFocused(&row, &entry)) ShowDetailsDialog(mainWindow, entry.uin);
}

void TellNotDeleted(HWND mainWindow) { ShowErrorBox(mainWindow, kNotDeletedText); }

// The row goes only once the server has the deletion: a row removed on screen alone would
// come back with the next sign-on.
void DeleteFocused(HWND mainWindow) {
  int row;
  ContactEntry entry;
  if (!ReadFocused(&row, &entry)) return;
  if (!SessionFrameSink()) return TellNotDeleted(mainWindow);
  if (MessageBoxA(mainWindow, "Are you sure that you want to delete the user?", "Tovi", MB_OKCANCEL) != IDOK)
    return;
  // Read again: the session may have added or re-sorted rows while the question was open.
  if (!ReadFocused(&row, &entry)) return;

  FrameSink* sink = SessionFrameSink();
  if (!sink) return TellNotDeleted(mainWindow);
  uint8_t frame[kDeleteItemFrameMax];
  const size_t size = BuildDeleteItemFrame(frame, sizeof frame, entry.uin, entry.itemIds);
  ListEdit edit(*sink);
  if (!edit.Begun() || !StampAndSend(*sink, frame, size)) {
    edit.End();
    return TellNotDeleted(mainWindow);
  }
  RemoveContactRow(row);
  SortContactList();
}

}  // namespace

void OpenMessageWindow(uint32_t uin, bool activate) {
  if (FindMessageWindow(uin)) return;
  HWND window = CreateMessageWindow(activate);
  g_windows.currentMessageWindow = window;
  if (activate) ShowWindow(window, SW_SHOW);
  SendMessageA(window, UM_BINDUIN, 0, LPARAM(uin));
}

void ShowReceivedTexts(uint32_t uin, char* const* texts, size_t count) {
  // With no window active at all there is no one's keyboard to take.
  OpenMessageWindow(uin, GetForegroundWindow() == nullptr);
  AppendReceivedTexts(g_windows.currentMessageWindow, texts, count);
}

void RunContactCommand(HWND mainWindow, int id) {
  switch (id) {
    case IDM_SEND_MESSAGE: SendMessageToFocused(); break;
    case IDM_USER_DETAILS: ViewFocusedDetails(mainWindow); break;
    case IDM_DELETE_USER: DeleteFocused(mainWindow); break;
  }
}

LRESULT HandleSessionNotice(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case UM_INCOMINGTEXT: {
      char* text = reinterpret_cast<char*>(lParam);
      ShowReceivedTexts(uint32_t(wParam), &text, 1);
      break;
    }
    case UM_AUTHREQUEST: OpenAuthRequestWindow(reinterpret_cast<const uint8_t*>(lParam)); break;
    case UM_AUTHREPLY: OpenAuthReplyWindow(reinterpret_cast<const uint8_t*>(lParam)); break;
  }
  return 0;
}
