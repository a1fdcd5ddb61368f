// The cipher of the login kept in the settings store: a 64-bit block cipher on 8-byte blocks,
// and the 24-byte stored login built from the Uin and password texts and split back.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr unsigned kCipherBlockSize = 8;
constexpr unsigned kLoginSize = 24;          // the stored login: three independent blocks
constexpr unsigned kLoginUinField = 16;      // bytes 0-15: Uin text, zero-filled
constexpr unsigned kLoginPasswordField = 8;  // bytes 16-23: password, no terminator when full
constexpr unsigned kLoginTextSize = 16;      // room of each text the stored login splits into

// The block is read and written as two little-endian words (bytes 0-3, 4-7), in place.
void EncipherBlock(uint8_t* block, const uint32_t key[4]);
void DecipherBlock(uint8_t* block, const uint32_t key[4]);

// Fills key with the stored-login key words (chosen when the program is built). Callers hold
// it only while they use it and zero it afterwards.
void StoredLoginKey(uint32_t key[4]);

// Enciphers or deciphers the three 8-byte blocks of a 24-byte stored login with the
// stored-login key, each block on its own.
void EncipherStoredLogin(uint8_t* login);
void DecipherStoredLogin(uint8_t* login);

// The plain 24 bytes from the two texts: at most 15 characters of the Uin, at most the first
// 8 of the password; the rest zero. Reads the texts no further than that.
void BuildStoredLogin(const char* uinText, const char* passwordText, uint8_t* plain);
// The two texts (16 bytes each, terminated) from the plain 24 bytes: the Uin up to its first
// zero byte or its 15th character, the password up to its first zero byte or its 8th.
void SplitStoredLogin(const uint8_t* plain, char* uinText, char* passwordText);

// What the settings store uses. Encode: build and encipher the value to store. Decode: the
// stored bytes (any size; a shorter value counts as zero-filled to 24 bytes, bytes past 24
// are ignored) deciphered and split. Neither leaves the plain login behind in scratch.
void EncodeStoredLogin(const char* uinText, const char* passwordText, uint8_t* stored);
void DecodeStoredLogin(const uint8_t* stored, size_t size, char* uinText, char* passwordText);

// Overwrites storage in a way the compiler may not drop as a dead store.
void WipeBytes(void* destination, size_t count);
