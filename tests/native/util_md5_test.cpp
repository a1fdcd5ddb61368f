// MD5 against the test suite of RFC 1321, whole and fed in pieces of every size, and across
// the block and padding boundaries where a length mistake would show.
#include <gtest/gtest.h>

#include <string>

#include "tests/native/hex.h"
#include "util/md5.h"

namespace {

std::string DigestOf(const std::string& message, size_t piece) {
  Md5 md5;
  for (size_t at = 0; at < message.size(); at += piece)
    md5.Update(message.data() + at, message.size() - at < piece ? message.size() - at : piece);
  uint8_t digest[kMd5DigestSize];
  md5.Finish(digest);
  return HexOf(digest, sizeof digest);
}

std::string Spaced(const char* hex) { return HexOf(Hex(hex)); }

}  // namespace

TEST(Md5, TheRfcTestSuiteWholeAndInPieces) {
  const struct {
    std::string message;
    const char* digest;
  } cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const auto& c : cases)
    for (size_t piece : {size_t(1), size_t(7), size_t(64), size_t(1000)})
      EXPECT_EQ(DigestOf(c.message, piece), Spaced(c.digest))
          << '"' << c.message << "\" in pieces of " << piece;
}

// Lengths around the padding: 55 bytes still take their length in the same block, 56 need a
// second one, 64 fill a block exactly. The digests are those of the message as given.
TEST(Md5, MessagesAroundTheBlockAndPaddingBoundaries) {
  const struct {
    size_t length;
    const char* digest;
  } cases[] = {
      {55, "ef1772b6dff9a122358552954ad0df65"}, {56, "3b0c8ac703f828b04c6c197006d17218"},
      {63, "b06521f39153d618550606be297466d5"}, {64, "014842d480b571495a4a0363793f7367"},
      {65, "c743a45e0d2e6a95cb859adae0248435"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(DigestOf(std::string(c.length, 'a'), 13), Spaced(c.digest)) << c.length;
}
