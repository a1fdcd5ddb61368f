// Finding where the last entries of a history file begin, from its end backwards.
#include "protocol/history_tail.h"

#include <new>

namespace {

// The offset in `tail` (which starts at `tailStart` in the file) of the header that begins the
// last `count` entries, or of the earliest whole header there when there are fewer. Sets
// *found to how many headers it saw, up to `count`. A line cut at the tail's start is not
// looked at, unless the tail starts with the file.
size_t StartOfLastEntries(const uint8_t* tail, size_t size, bool atFileStart, size_t count, size_t* found) {
  *found = 0;
  size_t start = size;
  size_t lineEnd = size;
  for (size_t i = size; i > 0 && *found < count; --i) {
    const bool lineStarts = tail[i - 1] == '\n';
    if (!lineStarts) continue;
    if (IsHistoryHeader(tail + i, lineEnd - i)) {
      start = i;
      ++*found;
    }
    lineEnd = i - 1;
  }
  if (*found < count && atFileStart) {
    size_t skip = 0;
    if (size >= sizeof kHistoryFileStart && tail[0] == kHistoryFileStart[0] &&
        tail[1] == kHistoryFileStart[1] && tail[2] == kHistoryFileStart[2])
      skip = sizeof kHistoryFileStart;
    size_t end = lineEnd;
    if (end > skip && tail[end - 1] == '\r') --end;
    if (end >= skip && IsHistoryHeader(tail + skip, end - skip)) {
      start = 0;
      ++*found;
    }
  }
  return start;
}

}  // namespace

bool ReadHistoryTail(HistorySource& source, size_t count, HistoryReader& reader) {
  const uint64_t fileSize = source.Size();
  size_t want = kTailFirst;
  for (;;) {
    const size_t size = fileSize < want ? size_t(fileSize) : want;
    uint8_t* tail = new (std::nothrow) uint8_t[size ? size : 1];
    if (!tail) return false;
    const uint64_t tailStart = fileSize - size;
    if (size > 0 && !source.ReadAt(tailStart, tail, size)) {
      delete[] tail;
      return false;
    }
    size_t found;
    const size_t start = StartOfLastEntries(tail, size, tailStart == 0, count, &found);
    const bool enough = found >= count || tailStart == 0 || want >= kTailMost;
    if (enough) {
      reader.Feed(tail + start, size - start);
      reader.Finish();
    }
    delete[] tail;
    if (enough) return true;
    want *= 2;
  }
}
