// The conversation history as it is kept in a file: UTF-8 lines ended by CR LF, after the
// UTF-8 byte-order mark, so Notepad shows it as it is:
//
//   2024-06-01 14:05:09 UTC in Bob:
//     Hello
//     a second line
//   2024-06-01 14:06:30 UTC out Ann:
//     Fine
//
// An entry is a header line (its time in UTC, "in" for a received text or "out" for a sent
// one, the sender's name as it was shown, a colon), then one line for every line of its text,
// each led by two spaces. A header starts with a digit and a text line with a space, so no
// text, whatever it holds, is ever taken for a header. A line break of the text is the break
// between two of its lines; a CR or LF of the name or text that is not a CR LF pair is written
// \r or \n, and a backslash is doubled where it stands before one of those, before an "r" or
// "n" or before another backslash. Everything else is written as it is.
//
// A crash may leave a last line cut short: it is read up to its end, and the next entry
// written starts on a line of its own (HistoryRepair).
#pragma once
#include <cstddef>
#include <cstdint>

#include "util/growable.h"

enum class HistoryDirection : uint8_t { kIn, kOut };

// One entry; the name and text are UTF-16 and belong to the caller (or, handed on by a
// HistoryReader, to the reader until the sink returns).
struct HistoryEntry {
  int64_t time;  // seconds since 1970 (UTC)
  HistoryDirection direction;
  const char16_t* name;
  size_t nameLength;
  const char16_t* text;
  size_t textLength;
};

// The first bytes of every history file: the UTF-8 byte-order mark.
inline constexpr uint8_t kHistoryFileStart[3] = {0xEF, 0xBB, 0xBF};

// Appends the entry's lines to `out`, each ended by CR LF. false (and `out` as it was) when
// there is no memory for them.
bool LayOutHistoryEntry(const HistoryEntry& entry, Growable<uint8_t>& out);

// What to write before the next entry of a file of `fileSize` bytes that ends with `last` (its
// last three bytes, `size` of them when the file is shorter): the byte-order mark for an empty
// file, the end of a line cut short (LF after a lone CR, otherwise CR LF), or nothing.
constexpr size_t kHistoryRepairLook = 3;
struct HistoryPrefix {
  const uint8_t* bytes;
  size_t size;
};
HistoryPrefix HistoryRepair(uint64_t fileSize, const uint8_t* last, size_t size);

// True when the line (without its line break) is an entry's header.
bool IsHistoryHeader(const uint8_t* line, size_t length);

// Reads a history file's bytes fed in order, a piece at a time, and hands every entry to a
// sink. Lines that are neither a header nor a text line, and text lines before the first
// header, are passed over; malformed UTF-8 reads as U+FFFD. An entry there is no memory for
// is left out.
class HistoryReader {
 public:
  // Called for each whole entry, in the file's order. false stops the reading.
  using Sink = bool (*)(void* context, const HistoryEntry& entry);
  HistoryReader(Sink sink, void* context) : sink_(sink), context_(context) {}
  HistoryReader(const HistoryReader&) = delete;
  HistoryReader& operator=(const HistoryReader&) = delete;

  // The next bytes of the file; the first piece starts at the file's start or at a line's.
  void Feed(const uint8_t* bytes, size_t size);
  // The file's end: a last line without its line break is taken as it stands, and the last
  // entry is handed on.
  void Finish();
  bool Stopped() const { return stopped_; }

 private:
  void Line(const uint8_t* line, size_t length);
  void HandOn();

  Sink sink_;
  void* context_;
  Growable<uint8_t> partial_;  // the start of a line whose end has not come yet
  Growable<char16_t> name_;
  Growable<char16_t> text_;
  HistoryEntry entry_{};
  bool inEntry_ = false;
  bool hasText_ = false;
  bool broken_ = false;  // the entry ran out of memory: it is dropped
  bool firstLine_ = true;
  bool stopped_ = false;
};

// Entries kept together, their texts in one block: the recent past of a conversation.
class HistoryEntries {
 public:
  size_t Count() const { return records_.Count(); }
  HistoryEntry operator[](size_t i) const;
  // false (and nothing kept) when there is no memory for it.
  bool Add(const HistoryEntry& entry);
  // A HistoryReader sink that adds to the HistoryEntries `context`.
  static bool Collect(void* context, const HistoryEntry& entry);

 private:
  struct Record {
    int64_t time;
    HistoryDirection direction;
    size_t name;
    size_t nameLength;
    size_t text;
    size_t textLength;
  };
  Growable<Record> records_;
  Growable<char16_t> chars_;
};
