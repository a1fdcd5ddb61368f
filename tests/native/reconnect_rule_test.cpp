// The reconnection schedule and the tip that shows it.
#include <gtest/gtest.h>

#include <string>

#include "protocol/reconnect_rule.h"

// Checks that each failure doubles the wait, 5 * 2^5 = 160, that the next step, 320, is held at
// 300, and that the tip gives the seconds in full.
TEST(Reconnect, WaitsDoubleFromFiveSecondsUpToFiveMinutes) {
  const uint32_t expected[] = {5, 10, 20, 40, 80, 160, 300, 300, 300};
  for (uint32_t failures = 0; failures < sizeof expected / sizeof expected[0]; ++failures)
    EXPECT_EQ(ReconnectDelaySeconds(failures), expected[failures]) << failures;
  // Doubling once per failure would overflow long before this count.
  EXPECT_EQ(ReconnectDelaySeconds(4000000000u), 300u);
}

TEST(Reconnect, TheTipSaysHowLongItWaits) {
  for (uint32_t seconds : {0u, 20u, 300u, 4294967295u}) {
    char tip[kTrayTipSize];
    FormatReconnectTip(seconds, tip);
    EXPECT_EQ(std::string(tip), "Tovi - reconnecting in " + std::to_string(seconds) + " s");
  }
}
