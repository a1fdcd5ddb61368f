// The system's UCS-2 (big-endian, as messages carry it) to ANSI code-page conversion.
#include <windows.h>

#include "platform/scoped.h"
#include "util/text.h"

void ConvertUcs2BeToAnsi(const uint8_t* src, size_t size, char* dst, size_t cap) {
  if (cap == 0) return;
  dst[0] = 0;
  size_t units = size / 2;
  if (units > cap - 1) units = cap - 1;  // an ANSI character takes at least one byte
  if (units == 0) return;
  // One heap block: the units in host order, then room for up to two ANSI bytes per unit
  // (double-byte code pages).
  ScopedHeapBlock<wchar_t> block(units * (sizeof(wchar_t) + 2));
  wchar_t* wide = block.Get();
  char* ansi = reinterpret_cast<char*>(wide + units);
  size_t count = 0;
  while (count < units) {
    const wchar_t c = wchar_t(src[2 * count] << 8 | src[2 * count + 1]);
    if (c == 0) break;
    wide[count++] = c;
  }
  const int bytes = count ? WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, int(count), ansi,
                                                int(units * 2), nullptr, nullptr)
                          : 0;
  if (bytes > 0) CopyBytes(dst, ansi, unsigned(size_t(bytes) < cap ? bytes : cap - 1));
}
