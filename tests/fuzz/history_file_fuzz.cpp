// The reading of a history file, whatever it holds: fed in pieces (the first byte says how
// big), every entry read is written again and reads back the same, and the file's tail gives
// the same last entries as reading all of it.
#include <cstring>
#include <string>
#include <vector>

#include "protocol/history_tail.h"
#include "tests/native/history_entries.h"

namespace {

std::vector<Entry> ReadAll(const uint8_t* data, size_t size, size_t piece) {
  std::vector<Entry> read;
  HistoryReader reader(KeepEntry, &read);
  for (size_t at = 0; at < size; at += piece) reader.Feed(data + at, size - at < piece ? size - at : piece);
  reader.Finish();
  return read;
}

class Memory : public HistorySource {
 public:
  Memory(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  uint64_t Size() override { return size_; }
  bool ReadAt(uint64_t offset, uint8_t* buffer, size_t size) override {
    if (offset > size_ || size > size_ - offset)
      __builtin_trap();  // the tail reader asks for bytes the file has
    std::memcpy(buffer, data_ + offset, size);
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t piece = 1 + data[0] % 17;
  const size_t count = 1 + data[0] % 5;
  ++data;
  --size;
  const std::vector<Entry> read = ReadAll(data, size, piece);
  if (ReadAll(data, size, size ? size : 1) != read) __builtin_trap();  // the pieces make no difference

  Growable<uint8_t> again;
  for (const Entry& e : read) {
    if (e.time < 0) __builtin_trap();
    if (!LayOutHistoryEntry(View(e), again)) __builtin_trap();
  }
  if (ReadAll(again.Items(), again.Count(), 64) != read) __builtin_trap();

  Memory file(data, size);
  std::vector<Entry> tail;
  HistoryReader reader(KeepEntry, &tail);
  if (!ReadHistoryTail(file, count, reader)) __builtin_trap();
  const size_t last = read.size() < count ? read.size() : count;
  if (tail != std::vector<Entry>(read.end() - last, read.end())) __builtin_trap();
  return 0;
}
