#include "protocol/history_lines.h"

namespace {

bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

}  // namespace

size_t NextHistoryLine(const char* text, size_t length, LeadBytePredicate isLeadByte, size_t* skip) {
  *skip = 0;
  // No trail byte of a two-byte character is a control character or a space in any ANSI code
  // page, so line breaks and spaces can be looked for byte by byte.
  const size_t window = length < kHistoryLineMax + 1 ? length : kHistoryLineMax + 1;
  for (size_t i = 0; i < window; ++i) {
    if (!IsLineBreak(text[i])) continue;
    return text[i] == '\r' && i + 1 < length && text[i + 1] == '\n' ? i + 2 : i + 1;
  }
  if (length <= kHistoryLineMax) return length;
  for (size_t i = kHistoryLineMax; i > 0; --i) {
    if (text[i] == ' ') {
      *skip = 1;
      return i;
    }
  }
  size_t cut = 0;
  while (cut < kHistoryLineMax) {
    const bool lead = isLeadByte && isLeadByte(static_cast<unsigned char>(text[cut]));
    if (lead && cut + 2 > kHistoryLineMax) break;
    cut += lead ? 2 : 1;
  }
  return cut;
}

void LayHistoryText(const char* text, size_t length, LeadBytePredicate isLeadByte, HistoryPieceSink put,
                    void* context) {
  while (length > 0) {
    size_t skip = 0;
    const size_t piece = NextHistoryLine(text, length, isLeadByte, &skip);
    put(context, text, piece);
    const bool ownBreak = IsLineBreak(text[piece - 1]);
    text += piece + skip;
    length -= piece + skip;
    if (!ownBreak && (length > 0 || skip > 0)) put(context, "\r\n", 2);
  }
}
