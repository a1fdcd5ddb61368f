// The MD5 message digest (RFC 1321), for the login that proves the password by a digest of
// it with the server's key instead of sending it.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr size_t kMd5DigestSize = 16;

// Takes the message in pieces of any size; Finish pads it, writes the 16-byte digest and
// wipes what the digest was computed from. A digest is Finished once.
class Md5 {
 public:
  Md5();
  void Update(const void* data, size_t size);
  void Finish(uint8_t digest[kMd5DigestSize]);

 private:
  void Transform(const uint8_t block[64]);
  uint32_t state_[4];
  uint64_t bytes_ = 0;  // message length so far
  uint8_t pending_[64] = {};
};
