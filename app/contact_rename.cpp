// Renaming a contact in place, and the server's answer.
#include "app/contact_rename.h"

#include <initializer_list>

#include "net/session_link.h"
#include "protocol/item_edit_frames.h"
#include "platform/wide.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"

namespace {

// The longest name the edit takes, in UTF-16 units.
constexpr int kMostNameLength = 255;
constexpr char kNotRenamedText[] = "The contact was not renamed: you are not connected.";

// Set by Rename just before it starts the edit: the control would start one on its own when
// a selected line's label is clicked, and only Rename may.
bool g_renameAsked;

struct Refusal {
  uint32_t uin;
  wchar_t asked[kMostNameLength + 1];
};

void ShowRefusal(HWND owner, const void* data, size_t) {
  const auto& refusal = *static_cast<const Refusal*>(data);
  // Named as the list shows it now: with the old name back.
  constexpr size_t kTextSize = kContactNameSize + kMostNameLength + 48;
  wchar_t name[kContactNameSize], text[kTextSize];
  NameContact(refusal.uin, name, kContactNameSize);
  size_t used = 0;
  text[0] = 0;
  for (const wchar_t* part : {static_cast<const wchar_t*>(L"The server refused to rename "),
                              static_cast<const wchar_t*>(name), static_cast<const wchar_t*>(L" to "),
                              static_cast<const wchar_t*>(refusal.asked), static_cast<const wchar_t*>(L".")})
    AppendWide(text, kTextSize, &used, part);
  ShowErrorBox(owner, text);
}

}  // namespace

void RenameFocused(HWND) {
  const int line = LineOfContact(FocusedContact());
  if (line < 0) return;
  g_renameAsked = true;
  SetFocus(g_windows.contactList);
  SendMessageW(g_windows.contactList, LVM_EDITLABELW, WPARAM(line), 0);
  g_renameAsked = false;
}

bool MayBeginRename(const NMLVDISPINFOW* info) {
  if (!g_renameAsked || ContactOfLine(info->item.iItem) < 0) return false;
  if (HWND edit = reinterpret_cast<HWND>(SendMessageW(g_windows.contactList, LVM_GETEDITCONTROL, 0, 0)))
    SendMessageW(edit, EM_LIMITTEXT, kMostNameLength, 0);
  return true;
}

void EndRename(HWND mainWindow, const NMLVDISPINFOW* info) {
  const int row = ContactOfLine(info->item.iItem);
  const wchar_t* text = info->item.pszText;  // null when the edit was cancelled
  wchar_t shown[kMostNameLength + 1];
  if (row < 0 || !text || !text[0] || !ReadContactText(row, shown, kMostNameLength + 1) ||
      SameWideTexts(AsUnits(shown), AsUnits(text)))
    return;
  const uint8_t* item = nullptr;
  size_t itemSize = 0;
  if (!ReadContactItem(row, &item, &itemSize) || !item) return;  // the server never had it
  FrameSink* sink = SessionFrameSink();
  if (!sink) return ShowErrorBox(mainWindow, kNotRenamedText);
  // The list stores nicknames as UTF-8, which every client of the account reads.
  char nickname[3 * kMostNameLength + 1];
  EncodeUtf8(AsUnits(text), WholeUnits(AsUnits(text), WideLength(text), kMostNameLength), nickname,
             sizeof nickname);
  const RenameItem rename(item, itemSize, nickname);
  if (!rename.Send(*sink)) return ShowErrorBox(mainWindow, kNotRenamedText);
  StartRename(row, text, rename.Record(), rename.RecordSize());
}

void AnswerRename(HWND mainWindow, uint16_t code) {
  Refusal refusal = {};
  if (!FinishRename(code == kEditDone, &refusal.uin, refusal.asked, kMostNameLength + 1) || code == kEditDone)
    return;
  QueueNotice(mainWindow, ShowRefusal, &refusal, sizeof refusal);
}
