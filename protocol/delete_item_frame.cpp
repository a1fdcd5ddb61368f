// The DeleteItemFrame layout.
#include "protocol/delete_item_frame.h"

#include "protocol/frame.h"
#include "util/text.h"

size_t BuildDeleteItemFrame(uint8_t* buffer, size_t capacity, uint32_t uin, const uint8_t itemIds[4]) {
  char name[kDecimalTextSize];
  FormatDecimal(uin, name);
  const size_t n = TextLength(name);

  FrameWriter w(buffer, capacity);
  w.StartSnac(kFamilySsi, kSsiDeleteItem, 0x0006000A);
  w.Be16(uint16_t(n));
  w.Bytes(name, n);
  w.Bytes(itemIds, 4);  // group id and item id, in the order the server stored them
  w.Be16(0x0000);       // item type: buddy
  w.Be16(0x0004);       // the item's TLV data: one empty nickname
  w.Be16(0x0131);
  w.Be16(0x0000);
  return w.Finish();
}
