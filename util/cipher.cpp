// The stored-login cipher and the layout of the 24-byte stored login. Values already in
// users' settings depend on every detail of the rounds below, so they must not change.
#include "util/cipher.h"

#include "stored_login_key.h"
#include "util/byte_order.h"

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr uint32_t kFinalSum = 0xE6D5C622u;  // 50 * kDelta, modulo 2^32: 50 cycles

// The key word is added after the xor with the running sum.
inline uint32_t Mix(uint32_t x, uint32_t sum, uint32_t keyWord) {
  return ((((x << 4) ^ (x >> 5)) + x) ^ sum) + keyWord;
}

// Copies at most limit bytes of text, stopping after its terminator; returns the bytes taken
// before any terminator.
unsigned CopyBounded(char* destination, const char* text, unsigned limit) {
  unsigned n = 0;
  while (n < limit && text[n] != 0) {
    destination[n] = text[n];
    ++n;
  }
  return n;
}

}  // namespace

void EncipherBlock(uint8_t* block, const uint32_t key[4]) {
  uint32_t left = GetLe32(block);
  uint32_t right = GetLe32(block + 4);
  uint32_t sum = 0;
  do {
    left += Mix(right, sum, key[sum & 3]);
    sum += kDelta;
    right += Mix(left, sum, key[(sum >> 11) & 3]);
  } while (sum != kFinalSum);
  PutLe32(block, left);
  PutLe32(block + 4, right);
}

void DecipherBlock(uint8_t* block, const uint32_t key[4]) {
  uint32_t left = GetLe32(block);
  uint32_t right = GetLe32(block + 4);
  uint32_t sum = kFinalSum;
  do {
    right -= Mix(left, sum, key[(sum >> 11) & 3]);
    sum -= kDelta;
    left -= Mix(right, sum, key[sum & 3]);
  } while (sum != 0);
  PutLe32(block, left);
  PutLe32(block + 4, right);
}

void StoredLoginKey(uint32_t key[4]) {
  const uint32_t words[4] = {TOVI_STORED_LOGIN_KEY_WORDS};
  for (unsigned i = 0; i < 4; ++i) key[i] = words[i];
}

namespace {

// Runs `operation` on each 8-byte block of `data` on its own, with the stored-login key held
// only meanwhile.
void EachBlock(uint8_t* data, unsigned size, void (*operation)(uint8_t*, const uint32_t*)) {
  uint32_t key[4];
  StoredLoginKey(key);
  for (unsigned at = 0; at < size; at += kCipherBlockSize) operation(data + at, key);
  WipeBytes(key, sizeof key);
}

}  // namespace

void EncipherStoredLogin(uint8_t* login) { EachBlock(login, kLoginSize, EncipherBlock); }

void DecipherStoredLogin(uint8_t* login) { EachBlock(login, kLoginSize, DecipherBlock); }

void BuildStoredLogin(const char* uinText, const char* passwordText, uint8_t* plain) {
  for (unsigned i = 0; i < kLoginSize; ++i) plain[i] = 0;
  auto* out = reinterpret_cast<char*>(plain);
  // The Uin keeps a zero byte at the end of its field; the password may fill its own.
  CopyBounded(out, uinText, kLoginUinField - 1);
  CopyBounded(out + kLoginUinField, passwordText, kLoginPasswordField);
}

void SplitStoredLogin(const uint8_t* plain, char* uinText, char* passwordText) {
  const auto* in = reinterpret_cast<const char*>(plain);
  uinText[CopyBounded(uinText, in, kLoginUinField - 1)] = 0;
  passwordText[CopyBounded(passwordText, in + kLoginUinField, kLoginPasswordField)] = 0;
}

void EncodeStoredLogin(const char* uinText, const char* passwordText, uint8_t* stored) {
  BuildStoredLogin(uinText, passwordText, stored);
  EncipherStoredLogin(stored);
}

void DecodeStoredLogin(const uint8_t* stored, size_t size, char* uinText, char* passwordText) {
  uint8_t plain[kLoginSize] = {};
  for (size_t i = 0; i < size && i < kLoginSize; ++i) plain[i] = stored[i];
  DecipherStoredLogin(plain);
  SplitStoredLogin(plain, uinText, passwordText);
  WipeBytes(plain, sizeof plain);
}

bool NeedsLoginRest(const char* passwordText) {
  for (unsigned i = 0; i <= kLoginPasswordField; ++i)
    if (passwordText[i] == 0) return false;
  return true;
}

void EncodeLoginRest(const char* passwordText, const uint8_t* storedLogin, uint8_t* rest) {
  for (unsigned i = 0; i < kLoginRestSize; ++i) rest[i] = 0;
  for (unsigned i = 0; i < kCipherBlockSize; ++i) rest[i] = storedLogin[kLoginUinField + i];
  unsigned length = 0;
  while (length < kLoginPasswordField && passwordText[length] != 0) ++length;
  if (length == kLoginPasswordField)
    CopyBounded(reinterpret_cast<char*>(rest + kCipherBlockSize), passwordText + length, kLoginRestField);
  EachBlock(rest + kCipherBlockSize, kCipherBlockSize, EncipherBlock);
}

bool DecodeLoginRest(const uint8_t* rest, size_t size, const uint8_t* storedLogin, char* passwordText) {
  if (size != kLoginRestSize) return false;
  for (unsigned i = 0; i < kCipherBlockSize; ++i)
    if (rest[i] != storedLogin[kLoginUinField + i]) return false;
  unsigned length = 0;
  while (length < kLoginPasswordField && passwordText[length] != 0) ++length;
  if (length < kLoginPasswordField) return false;  // a shorter password has no rest
  uint8_t plain[kCipherBlockSize];
  for (unsigned i = 0; i < kCipherBlockSize; ++i) plain[i] = rest[kCipherBlockSize + i];
  EachBlock(plain, sizeof plain, DecipherBlock);
  char* tail = passwordText + kLoginPasswordField;
  tail[CopyBounded(tail, reinterpret_cast<const char*>(plain), kLoginRestField)] = 0;
  WipeBytes(plain, sizeof plain);
  return true;
}

void WipeBytes(void* destination, size_t count) {
  auto* p = static_cast<volatile uint8_t*>(destination);
  for (size_t i = 0; i < count; ++i) p[i] = 0;
}
