// The forms the texts Tovi sends take, chosen by what each text holds: messages, the
// nickname of a list item, directory searches.
#pragma once
#include <cstddef>
#include <cstdint>

// Room EncodeMessageText needs for a text of n units: two bytes a unit in every form.
constexpr size_t MessageBytesRoom(size_t n) { return 2 * n; }

// A typed text (n UTF-16 units) as it goes out, into out (room for MessageBytesRoom(n)
// bytes): 7-bit text byte for byte with character set kCharsetAscii; otherwise UCS-2
// big-endian (kCharsetUcs2) when the contact takes it or a character has no form in the ANSI
// code page, else the ANSI code page (kCharset8Bit). Sets *charset; returns the bytes written.
size_t EncodeMessageText(const char16_t* text, size_t n, bool contactTakesUcs2, uint8_t* out,
                         uint16_t* charset);

// A search text (n units) as the directory takes it, into out (cap bytes, NUL-terminated when
// cap > 0, whole characters only): in the ANSI code page when every character has a form
// there (what the directory has always stored), otherwise in UTF-8. Returns the bytes before
// the terminator.
size_t EncodeSearchText(const char16_t* text, size_t n, char* out, size_t cap);

// The nickname stored in a contact's list item is UTF-8 (which leaves 7-bit text as it is):
// EncodeUtf8 (util/unicode.h), with the item's room as cap.
