// Breaking a text into history paragraphs, and an entry as a conversation shows it.
#include "protocol/history_lines.h"

#include "util/unicode.h"

namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

size_t NextHistoryLine(const char16_t* text, size_t length, size_t* skip) {
  *skip = 0;
  // Looks one unit past the limit, so a line of exactly kHistoryLineMax units still finds its own
  // break.
  const size_t window = length < kHistoryLineMax + 1 ? length : kHistoryLineMax + 1;
  for (size_t i = 0; i < window; ++i) {
    if (!IsLineBreak(text[i])) continue;
    // The break counts in the piece, a CR LF pair as one: "ab\r\ncd" gives 4.
    return text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n' ? i + 2 : i + 1;
  }
  if (length <= kHistoryLineMax) return length;
  // A space just after a full line also serves; index 0 is left out because cutting there would
  // give an empty piece.
  for (size_t i = kHistoryLineMax; i > 0; --i) {
    if (text[i] == u' ') {
      *skip = 1;
      return i;
    }
  }
  return WholeUnits(text, length, kHistoryLineMax);
}

void LayHistoryText(const char16_t* text, size_t length, HistoryPieceSink put, void* context) {
  while (length > 0) {
    size_t skip = 0;
    const size_t piece = NextHistoryLine(text, length, &skip);
    put(context, text, piece);
    const bool ownBreak = IsLineBreak(text[piece - 1]);
    text += piece + skip;
    length -= piece + skip;
    // Only a cut piece gets a break added, which stands in for the skipped space; a last piece
    // that reaches the text's end gets none.
    if (!ownBreak && (length > 0 || skip > 0)) put(context, u"\r\n", 2);
  }
}

namespace {

struct Appending {
  Growable<char16_t>& out;
  bool ok;
};

void AppendPiece(void* context, const char16_t* piece, size_t length) {
  Appending& a = *static_cast<Appending*>(context);
  // After one failed append the later pieces are dropped, and AppendShownEntry then cuts `out`
  // back to its old length.
  a.ok = a.ok && a.out.Append(piece, length);
}

}  // namespace

bool AppendShownEntry(const ShownEntry& entry, Growable<char16_t>& out) {
  const size_t before = out.Count();
  Appending a{out, true};
  AppendPiece(&a, entry.name, entry.nameLength);
  if (entry.timeLength > 0) {
    if (entry.nameLength > 0) AppendPiece(&a, u" ", 1);
    AppendPiece(&a, u"(", 1);
    AppendPiece(&a, entry.time, entry.timeLength);
    AppendPiece(&a, u")", 1);
  }
  AppendPiece(&a, u":\r\n", 3);
  LayHistoryText(entry.text, entry.textLength, AppendPiece, &a);
  AppendPiece(&a, u"\r\n", 2);
  if (!a.ok) out.Truncate(before);
  return a.ok;
}

size_t RichEditLength(const char16_t* text, size_t length) {
  // Each CR LF counts as one: "a\r\nb" gives 4 - 1 = 3.
  size_t pairs = 0;
  for (size_t i = 1; i < length; ++i)
    if (text[i - 1] == u'\r' && text[i] == u'\n') ++pairs;
  return length - pairs;
}
