// When the program tries again by itself after a session that was signed on has dropped, and
// how the wait is shown: 5 s, then twice as long after each failed attempt, at most 5 minutes.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t kFirstReconnectSeconds = 5;
constexpr uint32_t kLongestReconnectSeconds = 300;

// The wait before the next attempt, after `failures` attempts have failed since the drop.
uint32_t ReconnectDelaySeconds(uint32_t failures);

// The tray icon's tip while a reconnection waits: "Tovi - reconnecting in 20 s".
constexpr size_t kTrayTipSize = 64;
void FormatReconnectTip(uint32_t seconds, char tip[kTrayTipSize]);
