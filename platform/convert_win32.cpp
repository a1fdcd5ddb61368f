// The system's UTF-8 to ANSI code-page conversion, in place, for texts from the server.
#include <windows.h>

#include "platform/scoped.h"
#include "util/text.h"

void ConvertUtf8ToAnsi(char* text) {
  const int size = int(TextLength(text)) + 1;  // terminator included
  // One heap block: the UTF-16 form (never more units than UTF-8 bytes) and the ANSI result.
  // The result goes to the text only when the whole conversion succeeded, so the text is
  // either converted entirely or left as it was, however long it is.
  ScopedHeapBlock<wchar_t> block(size_t(size) * (sizeof(wchar_t) + 1));
  wchar_t* wide = block.Get();
  char* ansi = reinterpret_cast<char*>(wide + size);
  const int units = MultiByteToWideChar(CP_UTF8, 0, text, size, wide, size);
  const int bytes =
      units > 0 ? WideCharToMultiByte(CP_ACP, WC_COMPOSITECHECK, wide, units, ansi, size, nullptr, nullptr)
                : 0;
  if (bytes > 0 && ansi[bytes - 1] == 0) CopyBytes(text, ansi, unsigned(bytes - 1));
}
