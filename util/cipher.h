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
// The rest of a password longer than the 8 characters the stored login keeps, in a value of
// its own: first the stored login's password block again (enciphered, as stored), then the
// password's characters 9 to 16 (zero-filled, no terminator when full) enciphered as one
// block. The copy ties the rest to that login: a login another program wrote since, for
// another password, does not take a rest that was not made for it.
constexpr unsigned kLoginRestSize = 16;
constexpr unsigned kLoginRestField = 8;  // characters 9 to 16
constexpr unsigned kPasswordTextSize = kLoginPasswordField + kLoginRestField + 1;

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

// Whether the password is longer than the stored login keeps, so that the rest is stored too.
bool NeedsLoginRest(const char* passwordText);
// The rest value for the password's characters 9 to 16 (reads the text no further), tied to
// `storedLogin`, the 24 stored bytes EncodeStoredLogin made for the same password.
void EncodeLoginRest(const char* passwordText, const uint8_t* storedLogin, uint8_t* rest);
// Appends the rest's characters to `passwordText` (kPasswordTextSize bytes, holding the first
// 8 from the stored login) when `rest` is kLoginRestSize bytes tied to `storedLogin`, the 24
// stored bytes as DecodeStoredLogin read them (a shorter value zero-filled). false, with the
// text left as it was, for any other rest.
bool DecodeLoginRest(const uint8_t* rest, size_t size, const uint8_t* storedLogin, char* passwordText);

// Overwrites storage in a way the compiler may not drop as a dead store.
void WipeBytes(void* destination, size_t count);
