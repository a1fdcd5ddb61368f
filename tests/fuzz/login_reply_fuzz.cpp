// The authorization server's answers, as held after the login connection's reads: the reply
// (on channel 4 or as SNAC(17,03)), the MD5 login's key, and the codes read from a reply and
// from a session server's goodbye.
#include <cstring>
#include <memory>
#include <vector>

#include "protocol/login.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so any read past the held bytes is caught.
  std::vector<uint8_t> held(data, data + size);
  auto result = std::make_unique<LoginResult>();
  if (ParseLoginReply(held.data(), held.size(), *result)) {
    if (!IsLoginReply(held.data(), held.size())) __builtin_trap();
    if (memchr(result->SessionHost, 0, sizeof result->SessionHost) == nullptr) __builtin_trap();
    if (result->LoginCookie.size > sizeof result->LoginCookie.bytes) __builtin_trap();
  }
  const uint8_t* key = nullptr;
  size_t keySize = 0;
  if (ParseKeyReply(held.data(), held.size(), key, keySize)) {
    if (key < held.data() || key + keySize > held.data() + held.size()) __builtin_trap();
  }
  ClassifyLoginRefusal(held.data(), held.size());
  GoodbyeCode(held.data(), held.size());
  return 0;
}
