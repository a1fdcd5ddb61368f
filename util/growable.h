// A growable array of plain items. Out of memory the plain allocator stops the program, as
// everywhere in it; growing says false only for a count no block could hold, and the array is
// then as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// Items are copied as bytes when the array moves to a bigger block. The room doubles, from
// kFirstRoom items, until the items asked for fit.
template <class T, size_t kFirstRoom = 64>
class Growable {
  static_assert(std::is_trivially_copyable_v<T>, "items move as bytes");
  static_assert(kFirstRoom > 0, "a first room of no items never grows");

 public:
  Growable() = default;
  ~Growable() { delete[] items_; }
  Growable(const Growable&) = delete;
  Growable& operator=(const Growable&) = delete;

  T* Items() const { return items_; }
  size_t Count() const { return count_; }
  size_t Room() const { return room_; }
  T& operator[](size_t i) const { return items_[i]; }

  // Makes room for `need` items in all. false when no block could hold them.
  bool Reserve(size_t need) {
    if (need <= room_) return true;
    if (need > kMost) return false;
    // need > room_: a room that had items doubles at least once.
    size_t bigger = room_ ? room_ : kFirstRoom;
    while (bigger < need) bigger = bigger > kMost / 2 ? kMost : bigger * 2;
    T* grown = new T[bigger];
    if (count_) std::memcpy(grown, items_, count_ * sizeof(T));
    delete[] items_;
    items_ = grown;
    room_ = bigger;
    return true;
  }

  // Adds one item, or `count` items, at the end. false (and nothing added) when no block could
  // hold them.
  bool Add(const T& item) {
    if (!Reserve(count_ + 1)) return false;
    items_[count_++] = item;
    return true;
  }
  bool Append(const T* items, size_t count) {
    if (count > kMost || count > kMost - count_ || !Reserve(count_ + count)) return false;
    if (count) std::memcpy(items_ + count_, items, count * sizeof(T));
    count_ += count;
    return true;
  }

  // Keeps the first `count` items (no more than there are); the room stays.
  void Truncate(size_t count) {
    if (count < count_) count_ = count;
  }
  // Holds `count` items: fewer by letting the last ones go, more by adding items whose values
  // are unset. false (and nothing changed) when no block could hold them.
  bool Resize(size_t count) {
    if (!Reserve(count)) return false;
    count_ = count;
    return true;
  }
  // No items, the room kept for the next ones.
  void Clear() { count_ = 0; }

  // Gives the memory back: no items and no room.
  void Free() {
    delete[] items_;
    items_ = nullptr;
    count_ = room_ = 0;
  }

 private:
  // No block is bigger than the largest object.
  static constexpr size_t kMost = size_t(PTRDIFF_MAX) / sizeof(T);

  T* items_ = nullptr;
  size_t count_ = 0;
  size_t room_ = 0;
};
