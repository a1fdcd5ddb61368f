// The History window: the whole file laid out as the conversation window lays its entries,
// and a find box that looks for the next place holding its text, from the selection on and
// then from the start.
#include "dialogs/history_window.h"

#include <commdlg.h>
#include <richedit.h>

#include <cstring>
#include <iterator>

#include "dialogs/conversation.h"
#include "dialogs/history_window_ids.h"
#include "protocol/history_lines.h"
#include "resources/resource_ids.h"
#include "ui/entry_time.h"
#include "ui/history_store.h"
#include "ui/window_state.h"
#include "util/unicode.h"

namespace {

constexpr char16_t kTitle[] = u"History - ";
constexpr char16_t kNotFound[] = u"Not found.";
constexpr char16_t kNotRead[] = u"The history could not be read.\r\n";
constexpr char16_t kEarlier[] = u"Earlier entries are in the history file, ";
// Counts the terminating null, so at most 255 characters of what was typed are looked for.
constexpr size_t kFindRoom = 256;
constexpr size_t kTimeRoom = 64;

// The open History windows, one per Uin.
UinWindows g_historyWindows;

// Undoes the two registrations Initialize makes. It runs from WM_DESTROY, so OpenHistoryWindow
// finds no handle of a destroyed window.
void Unlist(HWND window) {
  RemoveModelessWindow(window);
  g_historyWindows.Remove(window);
}

// The entries laid one after another; while the text holds more than twice the window's
// bound, the oldest leave, so reading a long file never holds more than that.
struct Laying {
  Growable<char16_t> text;
  // Ascending offsets into `text` in UTF-16 units, a line break counting as two; DropOldest cuts
  // the buffer by them, so rich edit positions would not do here.
  Growable<LONG> starts;
  // Taken once before reading, so every entry's time is formatted against the same moment.
  int64_t now;
  bool dropped = false;
};

// Cuts whole entries from the front until at most `most` units remain, but keeps the last entry
// whatever its size. With starts 0, 400 and 900, 1200 units and a `most` of 500, the tails are
// 1200, 800 and 300 long: the cut falls at 900 and the one start left becomes 0.
void DropOldest(Laying& l, size_t most) {
  if (l.text.Count() <= most || l.starts.Count() < 2) return;
  size_t first = 0;
  while (first + 1 < l.starts.Count() && l.text.Count() - size_t(l.starts[first]) > most) ++first;
  const LONG cut = l.starts[first];
  if (cut == 0) return;
  std::memmove(l.text.Items(), l.text.Items() + cut, (l.text.Count() - size_t(cut)) * sizeof(char16_t));
  l.text.Truncate(l.text.Count() - size_t(cut));
  size_t kept = 0;
  for (size_t i = first; i < l.starts.Count(); ++i) l.starts[kept++] = l.starts[i] - cut;
  l.starts.Truncate(kept);
  l.dropped = true;
}

bool LayOne(void* context, const HistoryEntry& e) {
  Laying& l = *static_cast<Laying*>(context);
  wchar_t time[kTimeRoom];
  const size_t timeLength = FormatEntryTime(e.time, l.now, time, kTimeRoom);
  const size_t start = l.text.Count();
  const ShownEntry shown = {e.name,     e.nameLength, reinterpret_cast<const char16_t*>(time),
                            timeLength, e.text,       e.textLength};
  if (AppendShownEntry(shown, l.text)) l.starts.Add(LONG(start));
  // Waiting for twice the bound keeps the moves few: after a cut down to the bound, more than
  // another kHistoryWindowMost units must come before the next.
  if (l.text.Count() > 2 * kHistoryWindowMost) DropOldest(l, kHistoryWindowMost);
  return true;
}

// The box's text: the entries, under a line naming the file when the oldest were left out.
void Fill(HWND window, uint32_t uin) {
  Laying laid;
  laid.now = CurrentUtcSeconds();
  HistoryReader reader(LayOne, &laid);
  const uint32_t own = OwnUinNumber();
  bool whole = true;
  // With no Uin of the user's own there is no file to look for: the box stays empty, without the
  // line about a failed read.
  const bool read = own == 0 || ReadLastEntries(own, uin, SIZE_MAX, reader, &whole);
  // LayOne lets the text grow to twice the bound, so the last cut is made here.
  DropOldest(laid, kHistoryWindowMost);
  // Entries can be missing from either cause: cut here, or never read because the reading began
  // partway into the file.
  laid.dropped = laid.dropped || !whole;
  Growable<char16_t> text;
  if (!read) text.Append(kNotRead, WideLength(kNotRead));
  if (laid.dropped) {
    HistoryPath path(own, uin);
    const char16_t* file = reinterpret_cast<const char16_t*>(path.Text());
    text.Append(kEarlier, WideLength(kEarlier));
    text.Append(file, WideLength(file));
    text.Append(u"\r\n", 2);
  }
  // Entries laid before a read failed are still shown, under the failure line.
  text.Append(laid.text.Items(), laid.text.Count());
  text.Add(0);
  HWND box = GetDlgItem(window, IDC_HISTORY_TEXT);
  SendMessageW(box, EM_SETUNDOLIMIT, 0, 0);
  SendMessageW(box, EM_EXLIMITTEXT, 0, 0x7FFFFFFE);
  SetWindowTextW(box, reinterpret_cast<const wchar_t*>(text.Items()));
}

void Initialize(HWND window, uint32_t uin) {
  g_historyWindows.Add(uin, window);
  AddModelessWindow(window);
  char16_t name[kPartnerNameSize];
  const size_t n = PartnerName(uin, name);
  Growable<char16_t> title;
  title.Append(kTitle, WideLength(kTitle));
  // The extra unit is the name's terminating null, which ends the whole title.
  title.Append(name, n + 1);
  SetWindowTextW(window, reinterpret_cast<const wchar_t*>(title.Items()));
  Fill(window, uin);
}

void FindNext(HWND window) {
  wchar_t what[kFindRoom];
  if (GetDlgItemTextW(window, IDC_HISTORY_FIND, what, int(std::size(what))) == 0) return;
  HWND box = GetDlgItem(window, IDC_HISTORY_TEXT);
  CHARRANGE selection = {};
  SendMessageW(box, EM_EXGETSEL, 0, LPARAM(&selection));
  // Starting at the selection's end makes a repeated search move on from the last match; -1 runs
  // to the end of the text.
  FINDTEXTEXW find = {{selection.cpMax, -1}, what, {}};
  LRESULT at = SendMessageW(box, EM_FINDTEXTEXW, FR_DOWN, LPARAM(&find));
  // Starting over covers the whole text, so a match across the old starting point is found too,
  // and a sole match is selected again. From position 0 the first search has already covered
  // everything.
  if (at < 0 && selection.cpMax > 0) {
    find.chrg = {0, -1};
    at = SendMessageW(box, EM_FINDTEXTEXW, FR_DOWN, LPARAM(&find));
  }
  // A successful search also clears the notice an earlier one left.
  SetDlgItemTextW(window, IDC_HISTORY_NOT_FOUND, at < 0 ? reinterpret_cast<const wchar_t*>(kNotFound) : L"");
  if (at < 0) return;
  SendMessageW(box, EM_EXSETSEL, 0, LPARAM(&find.chrgText));
  SendMessageW(box, EM_SCROLLCARET, 0, 0);
}

void Layout(HWND window) {
  RECT client;
  GetClientRect(window, &client);
  const int w = client.right;
  const int h = client.bottom;
  // The text box ends at h - 45, 11 above the find row. The notice takes what lies between the
  // find button and the close button, ending at w - 96.
  const ControlPlace places[] = {
      {IDC_HISTORY_TEXT, 11, 11, w - 22, h - 56},        {IDC_HISTORY_FIND_LABEL, 11, h - 30, 40, 16},
      {IDC_HISTORY_FIND, 52, h - 34, 160, 23},           {IDC_HISTORY_FIND_NEXT, 218, h - 34, 75, 23},
      {IDC_HISTORY_NOT_FOUND, 300, h - 30, w - 396, 16}, {IDC_HISTORY_CLOSE, w - 85, h - 34, 75, 23},
  };
  PlaceControls(window, places, std::size(places));
}

}  // namespace

INT_PTR CALLBACK HistoryWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialize(window, uint32_t(lParam)); break;
    case WM_CLOSE: DestroyWindow(window); break;
    case WM_DESTROY: Unlist(window); break;
    case WM_SIZE: Layout(window); break;
    // The notice is w - 396 wide, so a much smaller minimum would leave it no room.
    case WM_GETMINMAXINFO: reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = {420, 260}; break;
    case WM_COMMAND:
      // In a dialog Enter arrives as IDOK and Escape as IDCANCEL, so they act as the two buttons.
      if (wParam == IDC_HISTORY_FIND_NEXT || wParam == IDOK) FindNext(window);
      if (wParam == IDC_HISTORY_CLOSE || wParam == IDCANCEL) DestroyWindow(window);
      break;
  }
  return FALSE;
}

HWND OpenHistoryWindow(uint32_t uin) {
  if (HWND open = g_historyWindows.Find(uin)) {
    ShowWindow(open, SW_RESTORE);
    SetForegroundWindow(open);
    return open;
  }
  // WM_INITDIALOG is handled inside this call, so the window is already listed and filled when it
  // returns.
  HWND window = CreateDialogParamW(g_windows.instance, MAKEINTRESOURCEW(IDD_HISTORY), nullptr,
                                   HistoryWindowProc, LPARAM(uin));
  if (window) ShowWindow(window, SW_SHOW);
  return window;
}
