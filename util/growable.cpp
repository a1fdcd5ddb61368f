// The growing of the growable arrays.
#include "util/growable.h"

#include <new>

void* GrowItems(void* items, size_t count, size_t* room, size_t need, size_t itemSize, size_t firstRoom,
                size_t most) {
  if (need > most) return nullptr;
  // need > *room: a room that had items doubles at least once.
  size_t bigger = *room ? *room : firstRoom;
  while (bigger < need) bigger = bigger > most / 2 ? most : bigger * 2;
  void* grown = ::operator new[](bigger* itemSize);
  if (count) std::memcpy(grown, items, count * itemSize);
  ::operator delete[](items);
  *room = bigger;
  return grown;
}

void FreeItems(void* items) { ::operator delete[](items); }
