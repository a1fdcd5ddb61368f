// The state the protocol handlers share with the windows.
#pragma once
#include <atomic>
#include <cstdint>

enum StatusModeValue : int { kOffline = 0, kOnline = 1, kAway = 2, kNotAvailable = 3, kInvisible = 4 };

struct ProtocolState {
  // What the next short-information reply is for: 0 the details window, 1 the own nickname,
  // any other value the Uin whose addition is pending.
  std::atomic<uint32_t> ShortInfoTarget{0};
  char OwnNickname[64] = {};
  // Group id of the last group record of any roster, in wire order.
  uint8_t RosterGroupId[2] = {};
  std::atomic<int> StatusMode{kOffline};
};

extern ProtocolState g_protocol;
