// A growable array of plain items. Out of memory the plain allocator stops the program, as
// everywhere in it; growing says false only for a count no block could hold, and the array is
// then as it was.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// The growing of every Growable, one code for every kind of item: a block for more than *room
// items of itemSize bytes (the room doubles, from firstRoom, until `need` fit), the `count`
// items moved into it as bytes and the old block freed. Null, with nothing changed, when more
// than `most` items would be needed.
void* GrowItems(void* items, size_t count, size_t* room, size_t need, size_t itemSize, size_t firstRoom,
                size_t most);
void FreeItems(void* items);

// Items are copied as bytes when the array moves to a bigger block, and are not constructed:
// an item is what was written to it.
template <class T, size_t kFirstRoom = 64>
class Growable {
  static_assert(std::is_trivial_v<T>, "items move as bytes and need no construction");
  static_assert(kFirstRoom > 0, "a first room of no items never grows");

 public:
  Growable() = default;
  ~Growable() { FreeItems(items_); }
  Growable(const Growable&) = delete;
  Growable& operator=(const Growable&) = delete;

  T* Items() const { return items_; }
  size_t Count() const { return count_; }
  size_t Room() const { return room_; }
  T& operator[](size_t i) const { return items_[i]; }

  // Makes room for `need` items in all. false when no block could hold them.
  bool Reserve(size_t need) {
    if (need <= room_) return true;
    void* grown = GrowItems(items_, count_, &room_, need, sizeof(T), kFirstRoom, kMost);
    if (!grown) return false;
    items_ = static_cast<T*>(grown);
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
    FreeItems(items_);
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
