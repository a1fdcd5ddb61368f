// The recent past of a conversation: the last entries of its history file, found by reading
// the file from its end, so a long history opens as fast as a short one.
#pragma once
#include <cstddef>
#include <cstdint>

#include "protocol/history_file.h"

// A history file as the tail reader sees it.
class HistorySource {
 public:
  virtual uint64_t Size() = 0;
  // Reads `size` bytes at `offset` into `buffer`; false when they could not all be read.
  virtual bool ReadAt(uint64_t offset, uint8_t* buffer, size_t size) = 0;

 protected:
  ~HistorySource() = default;
};

// How many entries a conversation window opens with.
constexpr size_t kRecentPastEntries = 30;
// The tail is read first in this size, then in twice as much each time until it holds the
// entries asked for, the whole file, or kTailMost bytes: entries that begin further back than
// that are not part of the recent past.
constexpr size_t kTailFirst = 64 * 1024;
constexpr size_t kTailMost = 4 * 1024 * 1024;

// Feeds `reader` the file's last `count` entries (all of them when it holds fewer) and finishes
// it. false when the file could not be read or there was no memory for its tail; the reader
// then has had nothing.
bool ReadHistoryTail(HistorySource& source, size_t count, HistoryReader& reader);
