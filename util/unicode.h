// Characters of UTF-16 texts and their UTF-8 and UTF-16 forms, one character at a time.
#pragma once
#include <cstddef>
#include <cstdint>

// What a character that cannot be told becomes: a lone surrogate, a malformed UTF-8 sequence.
constexpr uint32_t kReplacementCharacter = 0xFFFD;

// The character at text[*at] (a surrogate pair is one character; a lone surrogate is
// kReplacementCharacter), and *at moved past it. *at must be below length.
uint32_t NextUtf16Char(const char16_t* text, size_t length, size_t* at);
// The UTF-8 form of a character up to U+10FFFF that is no surrogate, into out. Returns its
// length, 1 to 4.
unsigned EncodeUtf8Char(uint32_t c, uint8_t out[4]);
// The UTF-16 form of a character up to U+10FFFF, into out. Returns its length, 1 or 2.
unsigned EncodeUtf16Char(uint32_t c, char16_t out[2]);
