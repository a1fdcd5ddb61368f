// Laying a text into the conversation history in paragraphs short enough to show at once.
#include "protocol/history_lines.h"

#include "util/unicode.h"

namespace {

bool IsLineBreak(char16_t c) { return c == u'\r' || c == u'\n'; }

}  // namespace

size_t NextHistoryLine(const char16_t* text, size_t length, size_t* skip) {
  *skip = 0;
  const size_t window = length < kHistoryLineMax + 1 ? length : kHistoryLineMax + 1;
  for (size_t i = 0; i < window; ++i) {
    if (!IsLineBreak(text[i])) continue;
    return text[i] == u'\r' && i + 1 < length && text[i + 1] == u'\n' ? i + 2 : i + 1;
  }
  if (length <= kHistoryLineMax) return length;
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
    if (!ownBreak && (length > 0 || skip > 0)) put(context, u"\r\n", 2);
  }
}
