// Stored settings as the registry may hold them: a login value of any size and content.
#include <cstring>
#include <vector>

#include "util/cipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> stored(data, data + size);
  char uin[16], password[16];
  memset(uin, 0x55, sizeof uin);
  memset(password, 0x55, sizeof password);
  DecodeStoredLogin(stored.data(), stored.size(), uin, password);
  if (strnlen(uin, sizeof uin) > 15 || strnlen(password, sizeof password) > 8) __builtin_trap();
  return 0;
}
