// Stored settings as the registry may hold them: a login value and the password's rest value,
// each of any size and content. The first byte says how many of the bytes after it are the
// login; the others are the rest.
#include <cstring>
#include <vector>

#include "util/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t loginSize = data[0] < size - 1 ? data[0] : size - 1;
  // Exact-size copies, so any read past what the registry gave is caught.
  std::vector<uint8_t> login(data + 1, data + 1 + loginSize), rest(data + 1 + loginSize, data + size);
  char uin[kLoginTextSize], password[kPasswordTextSize];
  memset(uin, 0x55, sizeof uin);
  memset(password, 0x55, sizeof password);
  // As start-up reads them: a login longer than 24 bytes is not read; a shorter one counts as
  // zero-filled, and the rest is tied to those 24 bytes.
  if (login.size() > kLoginSize) return 0;
  uint8_t stored[kLoginSize] = {};
  if (!login.empty()) memcpy(stored, login.data(), login.size());
  DecodeStoredLogin(login.data(), login.size(), uin, password);
  if (strnlen(uin, sizeof uin) > 15 || strnlen(password, sizeof password) > 8) __builtin_trap();
  DecodeLoginRest(rest.data(), rest.size(), stored, password);
  if (strnlen(password, sizeof password) > 16) __builtin_trap();
  return 0;
}
