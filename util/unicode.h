// The two Unicode forms texts take here: UTF-8 (bytes from the network, what Tovi writes into
// list items and some searches) and UTF-16 (what the windows hold, as char16_t units; a
// character beyond U+FFFF is a surrogate pair).
#pragma once
#include <cstddef>
#include <cstdint>

// What DecodeUtf8Char gives for a malformed sequence.
constexpr uint32_t kNotUtf8 = 0xFFFFFFFF;
// Decodes the UTF-8 character at p (n > 0 bytes available). Returns the bytes it takes; a
// malformed sequence gives kNotUtf8 for its longest valid beginning (at least one byte).
// Overlong forms, surrogates and values past U+10FFFF are malformed.
unsigned DecodeUtf8Char(const uint8_t* p, size_t n, uint32_t* c);
// True when the n bytes are UTF-8 throughout.
bool IsValidUtf8(const uint8_t* bytes, size_t n);

// What stands for a unit that is half of a surrogate pair without its other half.
constexpr char16_t kReplacementChar = 0xFFFD;
inline bool IsHighSurrogate(char16_t u) { return u >= 0xD800 && u <= 0xDBFF; }
inline bool IsLowSurrogate(char16_t u) { return u >= 0xDC00 && u <= 0xDFFF; }

// Units before the first zero unit.
size_t WideLength(const char16_t* text);
// Adds `text` (terminated) at out[*used], cut so that out (cap units, cap > 0) keeps its
// terminator and no surrogate pair is parted; *used grows by what was added.
void AppendWide(char16_t* out, size_t cap, size_t* used, const char16_t* text);
// The same for a 7-bit text (digits, fixed words).
void AppendAscii(char16_t* out, size_t cap, size_t* used, const char* text);
// A 7-bit text (at most cap - 1 characters of it) into out, terminated.
void WidenAscii(const char* text, char16_t* out, size_t cap);
// Negative, 0 or positive as text a sorts before, with or after text b: unit by unit, the
// terminator included, 7-bit units by their value and every other unit before all of them
// (in the order of their values), so the upper-case letters come before the lower-case and
// letters of other scripts before the digits.
int CompareWideTexts(const char16_t* a, const char16_t* b);
bool SameWideTexts(const char16_t* a, const char16_t* b);
// True when every unit is a 7-bit character.
bool IsSevenBit(const char16_t* text, size_t n);
// The units a text of `n` units may be cut to with at most `most` units, never leaving the
// first half of a surrogate pair at the end.
size_t WholeUnits(const char16_t* text, size_t n, size_t most);

// Valid UTF-8 (n bytes) to UTF-16 into out, which holds at least `cap` units: the whole
// characters that fit (a character beyond U+FFFF takes two units). Returns the units written;
// no terminator. The bytes must be valid UTF-8 (IsValidUtf8).
size_t Utf8ToUtf16(const uint8_t* bytes, size_t n, char16_t* out, size_t cap);
// UTF-16 (n units) to UTF-8 into out (cap bytes, always NUL-terminated when cap > 0): the
// whole characters that fit before the terminator. A lone surrogate becomes U+FFFD. Returns
// the bytes written before the terminator.
size_t EncodeUtf8(const char16_t* text, size_t n, char* out, size_t cap);

// The character at text[*at] (a surrogate pair is one character; a lone surrogate is
// kReplacementChar), and *at moved past it. *at must be below length.
uint32_t NextUtf16Char(const char16_t* text, size_t length, size_t* at);
// The UTF-8 form of a character up to U+10FFFF that is no surrogate, into out. Returns its
// length, 1 to 4.
unsigned EncodeUtf8Char(uint32_t c, uint8_t out[4]);
// The UTF-16 form of a character up to U+10FFFF, into out. Returns its length, 1 or 2.
unsigned EncodeUtf16Char(uint32_t c, char16_t out[2]);
