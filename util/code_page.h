// The ANSI code page's conversions to and from UTF-16, which only the platform knows: the
// Win32 build uses the system's (platform/code_page_win32.cpp), the host build a Windows-1252
// stand-in for its tests (util/convert_host.cpp).
#pragma once
#include <cstddef>
#include <cstdint>

// n bytes of text in the ANSI code page to UTF-16, into out (room for cap units; no
// terminator): the whole characters that fit. Returns the units written.
size_t AnsiToUtf16(const uint8_t* bytes, size_t n, char16_t* out, size_t cap);

// What Utf16ToAnsiExact gives when the text has no exact ANSI form.
constexpr size_t kNoAnsiForm = SIZE_MAX;
// The ANSI form of n UTF-16 units, into out (room for cap bytes; no terminator): its length,
// or kNoAnsiForm when a character has no form of its own in the code page (no best-fit
// look-alike, no default character) or the form needs more than cap bytes.
size_t Utf16ToAnsiExact(const char16_t* text, size_t n, char* out, size_t cap);

// Whether a byte starts a two-byte character of the ANSI code page.
bool IsAnsiLeadByte(unsigned char c);
