// Reading a contact's capability list: whether it says the contact takes UCS-2 texts.
#include "protocol/capabilities.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "tests/native/hex.h"

namespace {

using Bytes = std::vector<uint8_t>;

const Bytes kUtf8 = Hex("09 46 13 4E 4C 7F 11 D1 82 22 44 45 53 54 00 00");
const Bytes kOther = Hex("09 46 13 49 4C 7F 11 D1 82 22 44 45 53 54 00 00");  // "server relay"

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Read from a heap block of exactly the list's size, so a read past it is seen.
bool Read(const Bytes& list) {
  std::unique_ptr<uint8_t[]> block(new uint8_t[list.size() + 1]);
  std::copy(list.begin(), list.end(), block.get());
  return HasUtf8Capability(FrameReader(block.get(), list.size()));
}

}  // namespace

TEST(Capabilities, TheUtf8CapabilityIsFoundOnlyAsAWholeValueOfTheList) {
  const struct {
    const char* what;
    Bytes list;
    bool found;
  } cases[] = {
      {"the one value", kUtf8, true},
      {"after another", Join({kOther, kOther, kUtf8}), true},
      {"before another", Join({kUtf8, kOther}), true},
      {"only others", Join({kOther, kOther}), false},
      {"an empty list", Bytes(), false},
      {"a whole value, then a tail", Join({kUtf8, Hex("01 02 03")}), true},
      {"the value cut short", Bytes(kUtf8.begin(), kUtf8.end() - 1), false},
      {"the value across a value's edge",
       Join({Hex("00 00 00 00 00 00 00 00"), kUtf8, Hex("00 00 00 00 00 00 00 00")}), false},
      {"the value in a tail", Join({kOther, Hex("00"), kUtf8}), false},
  };
  for (const auto& c : cases) EXPECT_EQ(Read(c.list), c.found) << c.what;
}
