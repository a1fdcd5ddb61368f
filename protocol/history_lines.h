// How a text is laid into the conversation history. A rich edit lays out a paragraph in time
// that grows much faster than its length (under Wine one paragraph of 60000 characters of
// words takes tens of seconds to show, the same characters in lines of 1000 a fraction of a
// second), so no paragraph that goes into the history is longer than kHistoryLineMax units.
// Every unit of the text stays, in order; only a space may become a line break.
#pragma once
#include <cstddef>

#include "util/growable.h"

// UTF-16 units one history paragraph holds at most, its line break aside.
constexpr size_t kHistoryLineMax = 1000;

// The next piece of `text` (`length` units) that is one history paragraph. It ends with the
// text's own line break (CR, LF or CR LF) when one comes within kHistoryLineMax + 1 units, or
// is the rest of the text when that is no longer than kHistoryLineMax. Otherwise it ends
// before the last space within the first kHistoryLineMax + 1 units (`skip` 1: that space is
// replaced by a line break), or, in a word that long, after kHistoryLineMax units, one less
// where that would part a surrogate pair (`skip` 0). Returns the piece's length.
size_t NextHistoryLine(const char16_t* text, size_t length, size_t* skip);

// Hands `text` (`length` units) to `put`, in order, broken as NextHistoryLine breaks it: each
// piece as it stands, and CR LF after each that does not end with a line break of its own,
// save the text's last. A text no paragraph of which is too long is handed on unchanged. No
// piece is longer than kHistoryPieceMax units.
using HistoryPieceSink = void (*)(void* context, const char16_t* piece, size_t length);
constexpr size_t kHistoryPieceMax = kHistoryLineMax + 2;
void LayHistoryText(const char16_t* text, size_t length, HistoryPieceSink put, void* context);

// One entry as a conversation shows it, appended to `out`: its header, "<name> (<time>):"
// ("<name>:" without a time, "(<time>):" without a name), a line break, the text laid by
// LayHistoryText, a line break; every line break CR LF but the text's own. false (and `out`
// as it was) when there is no memory for it.
struct ShownEntry {
  const char16_t* name;
  size_t nameLength;
  const char16_t* time;  // as the user reads it
  size_t timeLength;
  const char16_t* text;
  size_t textLength;
};
bool AppendShownEntry(const ShownEntry& entry, Growable<char16_t>& out);

// The characters a rich edit holds for `text` (`length` units): every CR LF pair is one.
size_t RichEditLength(const char16_t* text, size_t length);
