// The state the protocol handlers share with the windows.
#pragma once
#include <atomic>
#include <cstdint>

enum StatusModeValue : int { kOffline = 0, kOnline = 1, kAway = 2, kNotAvailable = 3, kInvisible = 4 };

// The status codes the server is told (SNAC(01,1E), TLV 6).
enum StatusCode : uint16_t {
  kStatusCodeOnline = 0x0000,
  kStatusCodeAway = 0x0001,
  kStatusCodeNotAvailable = 0x0005,
  kStatusCodeInvisible = 0x0100,
};

// The code of a local presence; Online for anything but Away, NA and Invisible.
constexpr uint16_t StatusCodeOf(int mode) {
  return mode == kAway           ? kStatusCodeAway
         : mode == kNotAvailable ? kStatusCodeNotAvailable
         : mode == kInvisible    ? kStatusCodeInvisible
                                 : kStatusCodeOnline;
}

// The StatusMode a sign-on ends in: the chosen status (Online for anything else).
constexpr int SignedOnStatus(int chosen) {
  return chosen == kAway || chosen == kNotAvailable || chosen == kInvisible ? chosen : kOnline;
}

struct ProtocolState {
  // What the next short-information reply is for: 0 the details window, 1 the own nickname,
  // any other value the Uin whose addition is pending.
  std::atomic<uint32_t> ShortInfoTarget{0};
  char OwnNickname[64] = {};
  // Group id of the last group record of any roster, in wire order.
  uint8_t RosterGroupId[2] = {};
  std::atomic<int> StatusMode{kOffline};
  // The presence the user chose last (Online, Away, NA or Invisible): a sign-on announces it
  // and takes it as StatusMode, so a reconnection comes back as the user left.
  std::atomic<int> ChosenStatus{kOnline};
};

extern ProtocolState g_protocol;
