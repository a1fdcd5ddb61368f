// Small operations on NUL-terminated single-byte texts (Uins, host names, fixed words, bytes
// for the wire) and on decimal numbers. Callers own the storage and guarantee its room; nothing
// here allocates. The texts people read are UTF-16 (util/unicode.h).
#pragma once
#include <cstddef>
#include <cstdint>

unsigned TextLength(const char* text);
// The characters before a terminator, at most `most` (a stored text may lack its terminator).
unsigned TextLengthWithin(const char* text, unsigned most);
int32_t ParseDecimal(const char* text);
// A Uin written as text: true only for 1 to 10 decimal digits whose value fits 32 bits, with
// the value in *uin. Anything else (empty, a letter, a sign, a longer number) names no Uin: a
// screen name of another network, or a number that would alias another contact's.
bool ParseUin(const char* digits, size_t length, uint32_t* uin);
// Counted text: a 16-bit big-endian byte count, then that many bytes.
void CopyCountedText(char* destination, const uint8_t* counted);
void CopyText(char* destination, const char* source);
void CopyBytes(char* destination, const void* source, unsigned count);
// Adds text at out[*used], cut so that out (cap bytes) keeps its NUL; *used grows by what
// was added.
void AppendText(char* out, size_t cap, size_t* used, const char* text);
bool TextsDiffer(const char* a, const char* b);
// Room for a 32-bit number in decimal: at most 10 digits and a terminator.
constexpr size_t kDecimalTextSize = 11;
// Writes at most 10 digits and a terminator (kDecimalTextSize bytes).
void FormatDecimal(uint32_t value, char* destination);
void ZeroFill(void* destination, unsigned count);
