// The histories of the conversations: the writes, the recent past, and the texts that become
// history when their receipt comes.
#include "dialogs/conversation_history.h"

#include "dialogs/conversation.h"
#include "dialogs/conversation_view.h"
#include "protocol/history_tail.h"
#include "protocol/settings.h"
#include "ui/history_store.h"
#include "util/unicode.h"

namespace {

constexpr char16_t kNotSaved[] = u"History could not be saved.";
constexpr char16_t kNotSentStart[] = u"Not sent, the connection ended first: \"";
constexpr char16_t kNotSentEnd[] = u"...\"";
// How much of a text that never went the note quotes: its first line, cut to this.
constexpr size_t kQuoted = 39;

// A text on its way: its receipt's number and its history entry, name and text in one block.
struct Sent {
  uint32_t uin;
  uint32_t number;
  HistoryEntry entry;
};
// Kept whatever becomes of the window: a text sent just before its window closed still
// becomes history when its receipt comes.
Growable<Sent*, 8> g_onTheirWay;
uint32_t g_nextNumber = 1;

Sent* Take(uint32_t uin, uint32_t number) {
  for (size_t i = 0; i < g_onTheirWay.Count(); ++i) {
    Sent* sent = g_onTheirWay[i];
    if (sent->uin != uin || sent->number != number) continue;
    for (size_t j = i + 1; j < g_onTheirWay.Count(); ++j) g_onTheirWay[j - 1] = g_onTheirWay[j];
    g_onTheirWay.Truncate(g_onTheirWay.Count() - 1);
    return sent;
  }
  return nullptr;
}

void Free(Sent* sent) {
  delete[] sent->entry.name;
  delete sent;
}

}  // namespace

void KeepEntries(uint32_t uin, const HistoryEntry* entries, size_t count) {
  const uint32_t own = OwnUinNumber();
  if (!g_settings.KeepHistory || own == 0 || AppendHistoryEntries(own, uin, entries, count)) return;
  HWND window = FindConversation(uin);
  Conversation* record = window ? ConversationOf(window) : nullptr;
  if (!record || record->historyFailureTold) return;
  record->historyFailureTold = true;
  ShowNote(window, kNotSaved, WideLength(kNotSaved));
}

void ShowRecentPast(HWND window, uint32_t uin) {
  const uint32_t own = OwnUinNumber();
  if (!g_settings.KeepHistory || own == 0) return;
  HistoryEntries past;
  if (ReadRecentHistory(own, uin, kRecentPastEntries, past)) ShowPastEntries(window, past);
}

uint32_t NextSentEntry() { return g_nextNumber; }

void RememberSent(uint32_t uin, uint32_t number, const HistoryEntry& entry) {
  // Out of memory the plain allocator stops the program, as everywhere in it.
  char16_t* chars = new char16_t[entry.nameLength + entry.textLength + 1];
  for (size_t i = 0; i < entry.nameLength; ++i) chars[i] = entry.name[i];
  for (size_t i = 0; i < entry.textLength; ++i) chars[entry.nameLength + i] = entry.text[i];
  Sent* sent = new Sent{uin, number, entry};
  sent->entry.name = chars;
  sent->entry.text = chars + entry.nameLength;
  g_onTheirWay.Add(sent);
  if (number >= g_nextNumber) g_nextNumber = number + 1;
}

void MarkTextWritten(uint32_t uin, uint32_t number) {
  Sent* sent = Take(uin, number);
  if (!sent) return;
  KeepEntries(uin, &sent->entry, 1);
  Free(sent);
}

void TellTextNotSent(uint32_t uin, uint32_t number) {
  Sent* sent = Take(uin, number);
  if (!sent) return;
  if (HWND window = FindConversation(uin)) {
    const HistoryEntry& e = sent->entry;
    size_t n = 0;
    while (n < e.textLength && n < kQuoted && e.text[n] != u'\r' && e.text[n] != u'\n') ++n;
    if (n > 0 && IsHighSurrogate(e.text[n - 1])) --n;  // no half of a pair
    Growable<char16_t> note;
    note.Append(kNotSentStart, WideLength(kNotSentStart));
    note.Append(e.text, n);
    note.Append(kNotSentEnd, WideLength(kNotSentEnd));
    ShowNote(window, note.Items(), note.Count());
  }
  Free(sent);
}
