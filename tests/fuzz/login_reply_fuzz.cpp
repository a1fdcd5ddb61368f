// The authorization server's reply, as held after the login connection's reads, and the
// codes read from it and from a session server's goodbye.
#include <cstring>
#include <vector>

#include "protocol/login.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exact-size copy, so any read past the held bytes is caught.
  std::vector<uint8_t> held(data, data + size);
  LoginResult result;
  if (ParseLoginReply(held.data(), held.size(), result)) {
    if (memchr(result.SessionHost, 0, sizeof result.SessionHost) == nullptr) __builtin_trap();
    if (result.LoginCookie.size > sizeof result.LoginCookie.bytes) __builtin_trap();
  }
  ClassifyLoginRefusal(held.data(), held.size());
  GoodbyeCode(held.data(), held.size());
  return 0;
}
