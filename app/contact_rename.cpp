// Renaming a contact in place, and the server's answer.
#include "app/contact_rename.h"

#include <initializer_list>

#include "net/session_link.h"
#include "protocol/item_edit_frames.h"
#include "ui/boxes.h"
#include "ui/contact_list.h"
#include "ui/window_state.h"
#include "util/code_page.h"
#include "util/text.h"
#include "util/unicode.h"

namespace {

// The longest name the edit takes, in characters.
constexpr int kMostNameLength = 255;
constexpr char kNotRenamedText[] = "The contact was not renamed: you are not connected.";

// Set by Rename just before it starts the edit: the control would start one on its own when
// a selected line's label is clicked, and only Rename may.
bool g_renameAsked;

struct Refusal {
  uint32_t uin;
  char asked[kMostNameLength + 1];
};

void ShowRefusal(HWND owner, const void* data, size_t) {
  const auto& refusal = *static_cast<const Refusal*>(data);
  // Named as the list shows it now: with the old name back.
  char name[kContactNameSize], text[kContactNameSize + kMostNameLength + 48];
  NameContact(refusal.uin, name, sizeof name);
  size_t used = 0;
  text[0] = 0;
  for (const char* part : {"The server refused to rename ", static_cast<const char*>(name), " to ",
                           static_cast<const char*>(refusal.asked), "."})
    AppendText(text, sizeof text, &used, part);
  ShowErrorBox(owner, text);
}

}  // namespace

void RenameFocused(HWND) {
  const int line = LineOfContact(FocusedContact());
  if (line < 0) return;
  g_renameAsked = true;
  SetFocus(g_windows.contactList);
  SendMessageA(g_windows.contactList, LVM_EDITLABELA, WPARAM(line), 0);
  g_renameAsked = false;
}

bool MayBeginRename(const NMLVDISPINFOA* info) {
  if (!g_renameAsked || ContactOfLine(info->item.iItem) < 0) return false;
  if (HWND edit = reinterpret_cast<HWND>(SendMessageA(g_windows.contactList, LVM_GETEDITCONTROL, 0, 0)))
    SendMessageA(edit, EM_LIMITTEXT, kMostNameLength, 0);
  return true;
}

void EndRename(HWND mainWindow, const NMLVDISPINFOA* info) {
  const int row = ContactOfLine(info->item.iItem);
  const char* text = info->item.pszText;  // null when the edit was cancelled
  char shown[kMostNameLength + 1];
  if (row < 0 || !text || !text[0] || !ReadContactText(row, shown, int(sizeof shown)) ||
      !TextsDiffer(shown, text))
    return;
  const uint8_t* item = nullptr;
  size_t itemSize = 0;
  if (!ReadContactItem(row, &item, &itemSize) || !item) return;  // the server never had it
  FrameSink* sink = SessionFrameSink();
  if (!sink) return ShowErrorBox(mainWindow, kNotRenamedText);
  // The list stores nicknames as UTF-8.
  char16_t wide[kMostNameLength + 1];
  char nickname[3 * kMostNameLength + 1];
  const size_t units =
      AnsiToUtf16(reinterpret_cast<const uint8_t*>(text), TextLength(text), wide, kMostNameLength);
  EncodeUtf8(wide, units, nickname, sizeof nickname);
  const RenameItem rename(item, itemSize, nickname);
  if (!rename.Send(*sink)) return ShowErrorBox(mainWindow, kNotRenamedText);
  StartRename(row, text, rename.Record(), rename.RecordSize());
}

void AnswerRename(HWND mainWindow, uint16_t code) {
  Refusal refusal = {};
  if (!FinishRename(code == kEditDone, &refusal.uin, refusal.asked, sizeof refusal.asked) ||
      code == kEditDone)
    return;
  QueueNotice(mainWindow, ShowRefusal, &refusal, sizeof refusal);
}
