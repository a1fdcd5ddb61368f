// Filling a conversation's history pane, drawn once for each update and kept within its bound.
#include "dialogs/conversation_view.h"

#include <richedit.h>

#include "dialogs/conversation.h"
#include "dialogs/message_window_ids.h"
#include "protocol/history_lines.h"
#include "ui/entry_time.h"

namespace {

// The line under the recent past: dashes.
constexpr char16_t kPastDash = u'\u2014';
constexpr size_t kPastDashes = 16;
constexpr size_t kTimeRoom = 64;

HWND PaneOf(HWND window) { return GetDlgItem(window, IDC_MESSAGE_HISTORY); }

// Rich edit positions count a line break as one character, which is what the plain character
// count gives.
LONG PaneLength(HWND pane) {
  GETTEXTLENGTHEX how = {GTL_PRECISE | GTL_NUMCHARS, kUtf16CodePage};
  return LONG(SendMessageW(pane, EM_GETTEXTLENGTHEX, WPARAM(&how), 0));
}

void Select(HWND pane, LONG from, LONG to) {
  CHARRANGE range = {from, to};
  SendMessageW(pane, EM_EXSETSEL, 0, LPARAM(&range));
}

// What is inserted next takes this colour: the window's text colour, or the lighter one.
void SetColour(HWND pane, bool lighter) {
  CHARFORMAT2W format = {};
  format.cbSize = sizeof format;
  format.dwMask = CFM_COLOR;
  format.dwEffects = lighter ? 0 : CFE_AUTOCOLOR;
  format.crTextColor = lighter ? GetSysColor(COLOR_GRAYTEXT) : 0;
  SendMessageW(pane, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
}

// The user is taken back to the input box only in the window they are in: the focus given to
// a control of another window would activate that window and take the keyboard from the one
// they are typing in.
void InputFocusIfActive(HWND window) {
  if (GetActiveWindow() != window) return;
  SetFocus(PaneOf(window));
  SetFocus(GetDlgItem(window, IDC_MESSAGE_INPUT));
}

// Of entries beginning at `starts` (in order) and ending at `length`, the first that a trim
// keeps: one of the last kPaneKeptEntries that begins within the last kPaneKept characters;
// the last entry whatever its size.
size_t FirstKeptEntry(const LONG* starts, size_t count, LONG length) {
  size_t first = count > kPaneKeptEntries ? count - kPaneKeptEntries : 0;
  while (first + 1 < count && starts[first] < length - kPaneKept) ++first;
  return first;
}

// The oldest entries leave once the pane holds more than kPaneMost characters or more than
// kPaneMostEntries entries, up to the first entry a trim keeps.
void Trim(HWND pane, Conversation& record) {
  const LONG length = PaneLength(pane);
  Growable<LONG>& starts = record.entryStarts;
  if ((length <= kPaneMost && starts.Count() <= kPaneMostEntries) || starts.Count() < 2) return;
  const size_t first = FirstKeptEntry(starts.Items(), starts.Count(), length);
  const LONG cut = starts[first];
  if (cut <= 0) return;
  Select(pane, 0, cut);
  SendMessageW(pane, EM_REPLACESEL, FALSE, LPARAM(L""));
  size_t kept = 0;
  for (size_t i = first; i < starts.Count(); ++i) starts[kept++] = starts[i] - cut;
  starts.Truncate(kept);
}

// Inserts `text` (`units` long, its entries beginning at `offsets`, in rich-edit characters
// from its start) at the pane's end as one update.
void Insert(HWND window, const Growable<char16_t>& text, const Growable<LONG>& offsets, bool lighter) {
  Conversation* record = ConversationOf(window);
  HWND pane = PaneOf(window);
  if (!record || text.Count() == 0) return;
  // The pane is drawn once for a whole update, not once per piece or per entry: each redraw of
  // a rich edit costs tens of milliseconds, and a burst of messages would keep the window busy.
  SendMessageW(pane, WM_SETREDRAW, FALSE, 0);
  const LONG start = PaneLength(pane);
  Select(pane, start, start);
  SetColour(pane, lighter);
  SendMessageW(pane, EM_REPLACESEL, FALSE, LPARAM(text.Items()));  // not undoable
  // The entries' places as laid out, when the pane holds just what was laid; otherwise (a
  // pane that took the text otherwise) the update's start alone, so a trim still cuts before
  // an entry.
  const LONG end = PaneLength(pane);
  const LONG laid = RichEditLength(text.Items(), text.Count() - 1);
  for (size_t i = 0; i < offsets.Count() && (i == 0 || end - start == laid); ++i)
    record->entryStarts.Add(start + offsets[i]);
  Trim(pane, *record);
  SendMessageW(pane, WM_SETREDRAW, TRUE, 0);
  // The frame too: the scroll bar the new lines may have brought was not drawn meanwhile.
  RedrawWindow(pane, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE);
  SendMessageW(pane, WM_VSCROLL, SB_BOTTOM, 0);
  InputFocusIfActive(window);
}

// Of entries larger than a trim keeps, the first of those the trim would keep: only they are
// laid. A rich edit keeps the memory of what it once held (kilobytes a paragraph) after the
// text has gone, and takes seconds to lay out thousands of entries; the rest are in the
// history file.
size_t FirstKept(const HistoryEntry* entries, size_t count) {
  Growable<LONG> starts;
  LONG at = 0;
  for (size_t i = 0; i < count; ++i) {
    starts.Add(at);
    at += LONG(entries[i].nameLength + entries[i].textLength);
  }
  return FirstKeptEntry(starts.Items(), count, at);
}

// Lays the entries one after another into `text`, noting where each begins.
bool Lay(const HistoryEntry* entries, size_t count, Growable<char16_t>& text, Growable<LONG>& offsets) {
  const int64_t now = CurrentUtcSeconds();
  LONG at = 0;
  for (size_t i = 0; i < count; ++i) {
    const HistoryEntry& e = entries[i];
    wchar_t time[kTimeRoom];
    const size_t timeLength = FormatEntryTime(e.time, now, time, kTimeRoom);
    const size_t before = text.Count();
    const ShownEntry shown = {e.name,     e.nameLength, reinterpret_cast<const char16_t*>(time),
                              timeLength, e.text,       e.textLength};
    if (!AppendShownEntry(shown, text)) return false;
    offsets.Add(at);
    at += LONG(RichEditLength(text.Items() + before, text.Count() - before));
  }
  return true;
}

}  // namespace

void PreparePane(HWND window) {
  HWND pane = PaneOf(window);
  SendMessageW(pane, EM_SETUNDOLIMIT, 0, 0);
  SendMessageW(pane, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
}

void ShowEntries(HWND window, const HistoryEntry* entries, size_t count) {
  const size_t first = FirstKept(entries, count);
  Growable<char16_t> text;
  Growable<LONG> offsets;
  if (Lay(entries + first, count - first, text, offsets) && text.Add(0)) Insert(window, text, offsets, false);
}

void ShowPastEntries(HWND window, const HistoryEntries& past) {
  if (past.Count() == 0) return;
  Growable<HistoryEntry> entries;
  for (size_t i = 0; i < past.Count(); ++i) entries.Add(past[i]);
  const size_t first = FirstKept(entries.Items(), entries.Count());
  Growable<char16_t> text;
  Growable<LONG> offsets;
  if (!Lay(entries.Items() + first, entries.Count() - first, text, offsets)) return;
  const LONG line = LONG(RichEditLength(text.Items(), text.Count()));
  for (size_t i = 0; i < kPastDashes; ++i) text.Add(kPastDash);
  if (text.Append(u"\r\n", 3) && offsets.Add(line)) Insert(window, text, offsets, true);
}

void ShowNote(HWND window, const char16_t* note, size_t length) {
  Growable<char16_t> text;
  Growable<LONG> offsets;
  if (text.Append(note, length) && text.Append(u"\r\n", 3) && offsets.Add(0))
    Insert(window, text, offsets, false);
}
