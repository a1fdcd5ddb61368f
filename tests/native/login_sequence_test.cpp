// The sequence numbers of a process's first login, which must be the first frames it builds.
// Its own program, because the counter is process-wide and never reset.
#include <gtest/gtest.h>

#include "protocol/frame.h"
#include "protocol/login.h"

TEST(FirstLogin, LoginCloseAndSignOnTakeOneTwoThree) {
  uint8_t login[kLoginScratchSize], close[kCloseFrameSize], signOn[kLoginScratchSize];
  const uint8_t cookie[4] = {1, 2, 3, 4};
  ASSERT_NE(BuildLoginFrame("12345", "abc", login, sizeof login), 0u);
  BuildCloseFrame(close);
  ASSERT_NE(BuildSignOnFrame(cookie, sizeof cookie, signOn, sizeof signOn), 0u);
  EXPECT_EQ(GetBe16(login + 2), 1);
  EXPECT_EQ(GetBe16(close + 2), 2);
  EXPECT_EQ(GetBe16(signOn + 2), 3);
}
