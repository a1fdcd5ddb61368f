// Test helper: history entries held as values, so tests compare what went into a history
// with what came out, and the views and sinks that carry them to and from the program.
#pragma once
#include <ostream>
#include <string>
#include <vector>

#include "protocol/history_file.h"

struct Entry {
  int64_t time;
  HistoryDirection direction;
  std::u16string name;
  std::u16string text;
  bool operator==(const Entry& o) const {
    return time == o.time && direction == o.direction && name == o.name && text == o.text;
  }
};

inline HistoryEntry View(const Entry& e) {
  return {e.time, e.direction, e.name.data(), e.name.size(), e.text.data(), e.text.size()};
}

inline Entry ValueOf(const HistoryEntry& e) {
  return {e.time, e.direction, std::u16string(e.name, e.nameLength), std::u16string(e.text, e.textLength)};
}

// A HistoryReader sink that adds each entry to the std::vector<Entry> `context`.
inline bool KeepEntry(void* context, const HistoryEntry& e) {
  static_cast<std::vector<Entry>*>(context)->push_back(ValueOf(e));
  return true;
}

inline std::vector<Entry> EntriesOf(const HistoryEntries& kept) {
  std::vector<Entry> out;
  for (size_t i = 0; i < kept.Count(); ++i) out.push_back(ValueOf(kept[i]));
  return out;
}

// For failure messages: printable characters as they are, the others as \u escapes.
inline std::ostream& operator<<(std::ostream& out, const Entry& e) {
  out << e.time << (e.direction == HistoryDirection::kIn ? " in " : " out ");
  for (const std::u16string* s : {&e.name, &e.text}) {
    for (char16_t c : *s) {
      if (c >= 0x20 && c < 0x7F)
        out << char(c);
      else
        out << "\\u" << std::hex << unsigned(c) << std::dec;
    }
    if (s == &e.name) out << ": ";
  }
  return out;
}
