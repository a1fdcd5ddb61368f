// The commands on the focused contact, and the contacts the session tells the windows of.
#include "app/contact_commands.h"

#include "dialogs/details.h"
#include "dialogs/message_window.h"
#include "net/session_link.h"
#include "platform/wide.h"
#include "protocol/delete_item_frame.h"
#include "protocol/protocol_state.h"
#include "protocol/senders.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/sounds.h"
#include "ui/window_state.h"

namespace {

// The UTF-8 form of a pending contact's nickname, cut to what the add-item frame takes.
constexpr size_t kPendingNicknameBytes = kAddItemFrameCapacity - 64;
constexpr char kNotDeletedText[] = "The contact was not deleted: you are not connected.";

// The focused row's record. With no focused row there is nothing to act on, and no other
// row's record may stand in for it.
bool ReadFocused(ContactEntry* entry) { return ReadContactEntry(FocusedContact(), entry); }

void TellNotDeleted(HWND mainWindow) { ShowErrorBox(mainWindow, kNotDeletedText); }

void ShowAddedYou(HWND owner, const void* data, size_t) {
  // Named as the list shows it when the box opens: the contact may be listed by then.
  wchar_t text[kContactNameSize + 40];
  NameContact(*static_cast<const uint32_t*>(data), text, kContactNameSize);
  size_t used = WideLength(text);
  AppendWide(text, kContactNameSize + 40, &used, L" added you to his/her contact list.");
  MessageBoxW(owner, text, L"Tovi", MB_OK);
}

}  // namespace

void SendMessageToFocused(HWND) {
  ContactEntry entry;
  if (ReadFocused(&entry)) OpenConversation(entry.uin, true);
}

void ViewFocusedDetails(HWND mainWindow) {
  ContactEntry entry;
  if (ReadFocused(&entry)) ShowDetailsDialog(mainWindow, entry.uin);
}

void DeleteFocused(HWND mainWindow) {
  ContactEntry entry;
  if (!ReadFocused(&entry)) return;
  if (!SessionFrameSink()) return TellNotDeleted(mainWindow);
  wchar_t name[kContactNameSize], question[kContactNameSize + 40];
  NameContact(entry.uin, name, kContactNameSize);
  size_t used = 0;
  question[0] = 0;
  for (const wchar_t* part : {static_cast<const wchar_t*>(L"Delete "), static_cast<const wchar_t*>(name),
                              static_cast<const wchar_t*>(L" from your contact list?")})
    AppendWide(question, kContactNameSize + 40, &used, part);
  if (MessageBoxW(mainWindow, question, L"Tovi", MB_OKCANCEL | MB_ICONQUESTION) != IDOK) return;
  // The session may have ended while the question was open (the list is then empty), or
  // added and re-sorted rows: the contact is found again by its item ids.
  FrameSink* sink = SessionFrameSink();
  if (!sink) return TellNotDeleted(mainWindow);
  const int row = FindRowByItemIds(entry.itemIds);
  if (row < 0) return;  // gone meanwhile: deleted from elsewhere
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

void ShowReceivedTexts(uint32_t uin, const IncomingText* texts, size_t count) {
  // With no window active at all there is no one's keyboard to take.
  HWND window = OpenConversation(uin, GetForegroundWindow() == nullptr);
  if (!window) return;
  AppendReceivedTexts(window, texts, count);
  // Only a user looking elsewhere needs telling.
  if (GetForegroundWindow() != window) PlayToviSound(Sound::kMessage);
}

void NoticeAddedYou(HWND mainWindow, uint32_t uin) {
  QueueNotice(mainWindow, ShowAddedYou, &uin, sizeof uin);
}

void AddPendingContact(uint32_t uin, const wchar_t* nickname) {
  if (FindRowByUin(uin) >= 0) return;  // added some other way since the window asked
  FrameSink* sink = SessionFrameSink();
  if (!sink) return;
  char uinText[kDecimalTextSize];
  FormatDecimal(uin, uinText);
  wchar_t digits[kDecimalTextSize];
  FormatDecimal(uin, digits);
  uint8_t itemIds[4];
  NewContactItemIds(g_protocol.RosterGroupId, itemIds);
  // The item keeps the nickname in UTF-8, which every client of the account reads.
  char stored[kPendingNicknameBytes];
  EncodeUtf8(AsUnits(nickname), WideLength(nickname), stored, sizeof stored);
  uint8_t frame[kAddItemFrameCapacity];
  const size_t size = BuildAddItemFrame(frame, sizeof frame, uinText, itemIds, stored[0] ? stored : uinText);
  // A reply without a nickname still gives the row and the item a name; the item as sent is the
  // row's record of it, for a rename.
  AddContactRow(nickname[0] ? nickname : digits, uin, itemIds, size ? frame + kSnacDataOffset : nullptr,
                size ? size - kSnacDataOffset : 0);
  SortContactList();
  ListEdit edit(*sink);
  if (size) StampAndSend(*sink, frame, size);
}
