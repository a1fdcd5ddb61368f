// The stored-login cipher and the stored login's layout. The known answers come from
// tools/cipher_reference.py, written from the cipher's definition rather than from this code.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "util/cipher.h"

namespace {

using Block = std::array<uint8_t, 8>;
using Login = std::array<uint8_t, kLoginSize>;

// Only the two block tests pass these keys. The first-run test asks StoredLoginKey for the key
// instead of assuming that it is one of them.
constexpr uint32_t kDefaultKey[4] = {0x5A3C96E1u, 0xD04B7F28u, 0xC1E9A634u, 0x0B5D72F8u};
constexpr uint32_t kOtherKey[4] = {0x01234567u, 0x89ABCDEFu, 0xFEDCBA98u, 0x76543210u};

TEST(StoredLoginCipher, MatchesTheReferenceVectors) {
  const struct {
    const uint32_t* key;
    Block plain, cipher;
  } cases[] = {
      {kDefaultKey, {0, 0, 0, 0, 0, 0, 0, 0}, {0x68, 0xDF, 0xD1, 0xEB, 0xD7, 0x23, 0x66, 0xD1}},
      {kDefaultKey,
       {'1', '2', '3', '4', '5', '6', '7', '8'},
       {0x70, 0x1A, 0x01, 0xC5, 0x44, 0x6A, 0x0A, 0x72}},
      {kDefaultKey,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {0xA0, 0xB3, 0x47, 0xF2, 0x19, 0x0E, 0xB9, 0xD1}},
      {kDefaultKey, {0x01, 0, 0, 0, 0, 0, 0, 0x80}, {0xE5, 0xA3, 0x1E, 0xB4, 0xD5, 0x2B, 0x1E, 0x19}},
      {kOtherKey, {0, 0, 0, 0, 0, 0, 0, 0}, {0xB0, 0x25, 0x8F, 0x40, 0xC4, 0xC0, 0x11, 0x53}},
      {kOtherKey, {'1', '2', '3', '4', '5', '6', '7', '8'}, {0x7E, 0x2E, 0x96, 0xAD, 0x77, 0xA4, 0x8A, 0x30}},
      {kOtherKey,
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
       {0xED, 0x78, 0x93, 0x08, 0xC9, 0xED, 0x33, 0xD5}},
      {kOtherKey, {0x01, 0, 0, 0, 0, 0, 0, 0x80}, {0x35, 0x7D, 0xB9, 0xB1, 0xC2, 0x5E, 0xB8, 0xB9}},
  };
  for (const auto& c : cases) {
    // Both block functions work in place, so each row starts from a copy and c.plain stays intact
    // for the last comparison.
    Block block = c.plain;
    EncipherBlock(block.data(), c.key);
    EXPECT_EQ(block, c.cipher);
    // The input here is what EncipherBlock left in block, not c.cipher, so this step answers for
    // the reference bytes only if the comparison above held.
    DecipherBlock(block.data(), c.key);
    EXPECT_EQ(block, c.plain);
  }
}

TEST(StoredLoginCipher, DecipherUndoesEncipher) {
  const Block blocks[] = {
      {0, 0, 0, 0, 0, 0, 0, 0},
      {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
      {'8', '6', '2', '7', '1', '0', '4', '4'},
      {'p', 'a', 's', 's', 0, 0, 0, 0},
      {0x80, 0, 0, 0, 0, 0, 0, 1},
      {0xDE, 0xAD, 0xBE, 0xEF, 0x01, 0x23, 0x45, 0x67},
  };
  for (const uint32_t* key : {kDefaultKey, kOtherKey}) {
    for (const Block& plain : blocks) {
      Block block = plain;
      EncipherBlock(block.data(), key);
      // Without this check, a pair of functions that change nothing would pass the round trip.
      EXPECT_NE(block, plain);
      DecipherBlock(block.data(), key);
      EXPECT_EQ(block, plain);
    }
  }
}

TEST(StoredLogin, FirstRunValueIsThreeIdenticalBlocks) {
  Login login{};
  // Two empty texts leave the whole plain login zero. Three equal results then show that neither a
  // block's position nor the block before it enters the cipher.
  EncodeStoredLogin("", "", login.data());
  Block first;
  std::memcpy(first.data(), login.data(), 8);
  EXPECT_EQ(0, std::memcmp(login.data() + 8, first.data(), 8));
  EXPECT_EQ(0, std::memcmp(login.data() + 16, first.data(), 8));
  // And it is the zero block under the build's key.
  uint32_t key[4];
  // The key is fetched at run time, so the test holds for whatever key the build uses.
  StoredLoginKey(key);
  Block zero{};
  EncipherBlock(zero.data(), key);
  EXPECT_EQ(first, zero);
}

TEST(StoredLogin, OneUinByteChangesOnlyItsBlock) {
  // Fifteen characters are the longest Uin that is kept; they fill bytes 0 to 14, which lie in
  // blocks 0 and 1.
  const std::string uin = "123456789012345";
  Login base{};
  EncodeStoredLogin(uin.c_str(), "secret", base.data());
  // These are the edges: the first and last byte of block 0, the first byte of block 1 and the
  // last Uin byte. Block 2 holds the password and must stay the same throughout.
  for (unsigned position : {0u, 7u, 8u, 14u}) {
    std::string changed = uin;
    // The new digit must differ from the old one, or no block would change: a '0' becomes '1' and
    // any other digit becomes '0'.
    changed[position] = changed[position] == '0' ? '1' : '0';
    Login other{};
    EncodeStoredLogin(changed.c_str(), "secret", other.data());
    for (unsigned b = 0; b < 3; ++b) {
      const bool same = std::memcmp(base.data() + 8 * b, other.data() + 8 * b, 8) == 0;
      // For position 8, 8 / 8 = 1, so block 1 must differ while blocks 0 and 2 stay equal.
      EXPECT_EQ(same, b != position / 8) << "Uin byte " << position << ", block " << b;
    }
  }
}

TEST(StoredLogin, LayoutOfThePlainBytes) {
  Login plain;
  // The filler is not zero, so a byte that BuildStoredLogin leaves unwritten shows up as 0xAA
  // where a zero is expected.
  plain.fill(0xAA);
  BuildStoredLogin("12345", "pw", plain.data());
  // The Uin has bytes 0 to 15 and the password bytes 16 to 23; the rest of each field is zero.
  const Login expected = {'1', '2', '3', '4', '5', 0,   0, 0, 0, 0, 0, 0,
                          0,   0,   0,   0,   'p', 'w', 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(plain, expected);

  // Longest Uin keeps a zero at byte 15; an 8-character password fills its field.
  BuildStoredLogin("1234567890123456789", "abcdefghijkl", plain.data());
  // The 19-digit Uin is cut to 15 and the 12-character password to 8. The password field then has
  // no zero of its own, so a reader must stop at the field's end.
  const Login full = {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '1', '2',
                      '3', '4', '5', 0,   'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_EQ(plain, full);
}

TEST(StoredLogin, RoundTripThroughTheStoredForm) {
  const struct {
    const char* uin;
    const char* password;
    const char* uinBack;
    const char* passwordBack;
  } cases[] = {
      {"", "", "", ""},
      {"123456789012345", "abcdefgh", "123456789012345", "abcdefgh"},
      {"42", "twelve chars", "42", "twelve c"},  // only 8 password characters are stored
      {"7", "p\xE9", "7", "p\xE9"},
  };
  for (const auto& c : cases) {
    Login stored{};
    EncodeStoredLogin(c.uin, c.password, stored.data());
    // Each text gets kLoginTextSize bytes, terminator included. An 8-character password has no
    // zero in the stored form, so DecodeStoredLogin has to add one before the strings can be
    // compared.
    char uin[kLoginTextSize], password[kLoginTextSize];
    DecodeStoredLogin(stored.data(), stored.size(), uin, password);
    EXPECT_STREQ(uin, c.uinBack);
    EXPECT_STREQ(password, c.passwordBack);
  }
}

// Values the program never writes still decode inside the two 16-byte texts.
class OddStoredLogin : public ::testing::Test {
 protected:
  // Decodes into texts followed by guard bytes, and checks the guards.
  void Decode(const uint8_t* data, size_t size) {
    // sizeof takes in the extra byte at the end, so the guard is set afresh before each decoding.
    std::memset(uin, '#', sizeof uin);
    std::memset(password, '#', sizeof password);
    DecodeStoredLogin(data, size, uin, password);
    EXPECT_EQ(uin[kLoginTextSize], '#');
    EXPECT_EQ(password[kLoginTextSize], '#');
  }
  // One byte longer than the decoder is told to expect; the last byte is the guard.
  char uin[kLoginTextSize + 1];
  char password[kLoginTextSize + 1];
};

TEST_F(OddStoredLogin, UinFieldWithoutZeroGivesFifteenCharacters) {
  Login plain;
  // The bytes are filled directly because BuildStoredLogin would put a zero at byte 15. Of the
  // sixteen nines in the Uin field fifteen come back, as the sixteenth place goes to the
  // terminator.
  plain.fill('9');
  EncipherStoredLogin(plain.data());
  Decode(plain.data(), plain.size());
  EXPECT_STREQ(uin, "999999999999999");
  EXPECT_STREQ(password, "99999999");
}

TEST_F(OddStoredLogin, ShortValueDecodesAsIfZeroFilled) {
  Login stored{};
  EncodeStoredLogin("31415", "pw", stored.data());
  // The sizes end inside a block and on block boundaries. A block cut short does not decipher to
  // its original text, so the expected texts come from decoding a zero-filled copy and not from
  // literals.
  for (size_t size : {0, 3, 8, 15, 16, 23}) {
    Login zeroFilled{};
    std::memcpy(zeroFilled.data(), stored.data(), size);
    char uinFilled[kLoginTextSize], passwordFilled[kLoginTextSize];
    DecodeStoredLogin(zeroFilled.data(), zeroFilled.size(), uinFilled, passwordFilled);
    // An empty value comes with a null pointer, so the decoder may not read data when size is 0.
    Decode(size == 0 ? nullptr : stored.data(), size);
    EXPECT_STREQ(uin, uinFilled) << size;
    EXPECT_STREQ(password, passwordFilled) << size;
    // From 16 bytes on both Uin blocks are whole and the Uin is readable; at 23 the password block
    // still lacks a byte, so its text is only compared with the zero-filled one.
    if (size >= 16) {
      EXPECT_STREQ(uin, "31415");
    }
  }
}

TEST_F(OddStoredLogin, BytesPastTheLoginAreIgnored) {
  std::array<uint8_t, 40> longer;
  // EncodeStoredLogin overwrites the front of the array and the 0x55 bytes stay behind it, as the
  // tail that must not reach either text.
  longer.fill(0x55);
  EncodeStoredLogin("31415", "pw", longer.data());
  Decode(longer.data(), longer.size());
  EXPECT_STREQ(uin, "31415");
  EXPECT_STREQ(password, "pw");
}

}  // namespace
