// MD5 as RFC 1321 gives it: 64-byte blocks of sixteen little-endian words, four rounds of
// sixteen steps, the length in bits appended after the padding.
#include "util/md5.h"

#include "util/cipher.h"

namespace {

// floor(abs(sin(i + 1)) * 2^32), one for each step.
constexpr uint32_t kSine[64] = {
    0xD76AA478, 0xE8C7B756, 0x242070DB, 0xC1BDCEEE, 0xF57C0FAF, 0x4787C62A, 0xA8304613, 0xFD469501,
    0x698098D8, 0x8B44F7AF, 0xFFFF5BB1, 0x895CD7BE, 0x6B901122, 0xFD987193, 0xA679438E, 0x49B40821,
    0xF61E2562, 0xC040B340, 0x265E5A51, 0xE9B6C7AA, 0xD62F105D, 0x02441453, 0xD8A1E681, 0xE7D3FBC8,
    0x21E1CDE6, 0xC33707D6, 0xF4D50D87, 0x455A14ED, 0xA9E3E905, 0xFCEFA3F8, 0x676F02D9, 0x8D2A4C8A,
    0xFFFA3942, 0x8771F681, 0x6D9D6122, 0xFDE5380C, 0xA4BEEA44, 0x4BDECFA9, 0xF6BB4B60, 0xBEBFBC70,
    0x289B7EC6, 0xEAA127FA, 0xD4EF3085, 0x04881D05, 0xD9D4D039, 0xE6DB99E5, 0x1FA27CF8, 0xC4AC5665,
    0xF4292244, 0x432AFF97, 0xAB9423A7, 0xFC93A039, 0x655B59C3, 0x8F0CCC92, 0xFFEFF47D, 0x85845DD1,
    0x6FA87E4F, 0xFE2CE6E0, 0xA3014314, 0x4E0811A1, 0xF7537E82, 0xBD3AF235, 0x2AD7D2BB, 0xEB86D391,
};
// The left rotations of each round's four steps.
constexpr uint8_t kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

// Needs n from 1 to 31, since shifting a 32-bit value by 32 is undefined; the amounts in kShift
// run from 4 to 23.
inline uint32_t RotateLeft(uint32_t x, unsigned n) { return x << n | x >> (32 - n); }

}  // namespace

Md5::Md5() : state_{0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476} {}

void Md5::Transform(const uint8_t block[64]) {
  uint32_t x[16];
  // Building the words by shifts gives the same little-endian reading on any host and asks no
  // alignment of block.
  for (unsigned i = 0; i < 16; ++i)
    x[i] = uint32_t(block[4 * i]) | uint32_t(block[4 * i + 1]) << 8 | uint32_t(block[4 * i + 2]) << 16 |
           uint32_t(block[4 * i + 3]) << 24;
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  for (unsigned step = 0; step < 64; ++step) {
    const unsigned round = step / 16;
    uint32_t f;
    unsigned word;
    switch (round) {
      case 0:
        f = (b & c) | (~b & d);
        word = step;
        break;
      case 1:
        f = (b & d) | (c & ~d);
        // step need not be reduced to its place in the round, because 5 * 16 is a multiple of 16:
        // step 16 reads word 1, step 17 word 6.
        word = (5 * step + 1) % 16;
        break;
      case 2:
        f = b ^ c ^ d;
        word = (3 * step + 5) % 16;
        break;
      default:
        f = c ^ (b | ~d);
        word = (7 * step) % 16;
        break;
    }
    // Computed before the four variables move along, because it needs the old a and b; the sums
    // wrap modulo 2^32, as MD5 requires.
    const uint32_t next = b + RotateLeft(a + f + x[word] + kSine[step], kShift[round][step % 4]);
    a = d;
    d = c;
    c = b;
    b = next;
  }
  state_[0] += a;
  state_[1] += b;
  state_[2] += c;
  state_[3] += d;
  WipeBytes(x, sizeof x);
}

void Md5::Update(const void* data, size_t size) {
  const auto* in = static_cast<const uint8_t*>(data);
  size_t held = size_t(bytes_ % 64);
  bytes_ += size;
  while (size > 0) {
    // With 60 bytes held and 10 coming in, 4 complete the block and the next pass puts 6 into a
    // new one.
    const size_t take = size < 64 - held ? size : 64 - held;
    for (size_t i = 0; i < take; ++i) pending_[held + i] = in[i];
    held += take;
    in += take;
    size -= take;
    if (held == 64) {
      Transform(pending_);
      held = 0;
    }
  }
}

void Md5::Finish(uint8_t digest[kMd5DigestSize]) {
  // Taken before the padding, since Update counts padding bytes into bytes_ too.
  const uint64_t bits = bytes_ * 8;
  const uint8_t one = 0x80, zero = 0;
  // The marker goes in whatever the length. A 55-byte message then needs no zeros, while a 56-byte
  // one is filled up to 120, in a second block.
  Update(&one, 1);
  while (bytes_ % 64 != 56) Update(&zero, 1);
  uint8_t length[8];
  for (unsigned i = 0; i < 8; ++i) length[i] = uint8_t(bits >> (8 * i));
  // These 8 bytes fill positions 56 to 63, so Update runs the last Transform and state_ is final.
  Update(length, sizeof length);
  for (unsigned i = 0; i < kMd5DigestSize; ++i) digest[i] = uint8_t(state_[i / 4] >> (8 * (i % 4)));
  WipeBytes(state_, sizeof state_);
  WipeBytes(pending_, sizeof pending_);
}
