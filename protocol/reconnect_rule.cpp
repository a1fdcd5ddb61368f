// The reconnection schedule and its tip text.
#include "protocol/reconnect_rule.h"

#include "util/text.h"

uint32_t ReconnectDelaySeconds(uint32_t failures) {
  uint32_t seconds = kFirstReconnectSeconds;
  for (uint32_t i = 0; i < failures && seconds < kLongestReconnectSeconds; ++i) seconds *= 2;
  return seconds < kLongestReconnectSeconds ? seconds : kLongestReconnectSeconds;
}

void FormatReconnectTip(uint32_t seconds, char tip[kTrayTipSize]) {
  char number[kDecimalTextSize];
  FormatDecimal(seconds, number);
  // At most 23 + 10 + 2 characters: well inside the tip.
  CopyText(tip, "Tovi - reconnecting in ");
  CopyText(tip + TextLength(tip), number);
  CopyText(tip + TextLength(tip), " s");
}
