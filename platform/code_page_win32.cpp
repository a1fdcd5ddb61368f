// The system's ANSI code page to and from UTF-16, behind util/code_page.h.
#include <windows.h>

#include "platform/scoped.h"
#include "platform/wide.h"
#include "util/code_page.h"

size_t AnsiToUtf16(const uint8_t* bytes, size_t n, char16_t* out, size_t cap) {
  if (n == 0 || cap == 0) return 0;
  const char* ansi = reinterpret_cast<const char*>(bytes);
  // No code page gives more UTF-16 units than it has bytes, so with room for n units the
  // conversion goes straight into out.
  if (cap >= n)
    return size_t(MultiByteToWideChar(CP_ACP, 0, ansi, int(n), reinterpret_cast<wchar_t*>(out), int(cap)));
  // Less room than that: the whole text into a block of its own, then the characters that fit.
  ScopedHeapBlock<wchar_t> block(n * sizeof(wchar_t));
  const int units = MultiByteToWideChar(CP_ACP, 0, ansi, int(n), block.Get(), int(n));
  if (units <= 0) return 0;
  const auto* wide = reinterpret_cast<const char16_t*>(block.Get());
  const size_t kept = WholeUnits(wide, size_t(units), cap);
  for (size_t i = 0; i < kept; ++i) out[i] = wide[i];
  return kept;
}

size_t Utf16ToAnsiExact(const char16_t* text, size_t n, char* out, size_t cap) {
  if (n == 0) return 0;
  if (cap == 0) return kNoAnsiForm;
  // No best fit: a character without a form of its own would otherwise become a look-alike
  // ("a" for an "a" with a ring of another language) and the text would change. A code page
  // that takes no such flags (UTF-8 as the system's code page) fails here: the text goes as
  // UCS-2, which that system's peers read too.
  BOOL usedDefault = FALSE;
  const int size = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t*>(text),
                                       int(n), out, int(cap), nullptr, &usedDefault);
  return size > 0 && !usedDefault ? size_t(size) : kNoAnsiForm;
}

bool IsAnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }
