// The state the protocol handlers share with the windows.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The status words the server is told (SNAC(01,1E), TLV 6): online, free for chat, away, not
// available, occupied, do not disturb, invisible.
constexpr uint16_t kStatusWordOnline = 0x0000;
constexpr uint16_t kStatusWordFreeForChat = 0x0020;
constexpr uint16_t kStatusWordAway = 0x0001;
constexpr uint16_t kStatusWordNotAvailable = 0x0005;
constexpr uint16_t kStatusWordOccupied = 0x0011;
constexpr uint16_t kStatusWordDoNotDisturb = 0x0013;
constexpr uint16_t kStatusWordInvisible = 0x0100;

// Units of the own nickname, its terminator included.
constexpr size_t kOwnNicknameCapacity = 64;

struct ProtocolState {
  // What the next short-information reply is for: 0 the details window, 1 the own nickname,
  // any other value the Uin whose addition is pending.
  std::atomic<uint32_t> ShortInfoTarget{0};
  // The user's own nickname as the directory gave it (empty until the sign-on's reply), read
  // by the conversation windows; UTF-16.
  char16_t OwnNickname[kOwnNicknameCapacity] = {};
  // Group id of the last group record of any roster, in wire order.
  uint8_t RosterGroupId[2] = {};
  // The status word of the presence the user chose last: a sign-on announces it, so a
  // reconnection comes back as the user left. Written by the user-interface thread whenever
  // the user chooses, read by the session thread as it signs on.
  std::atomic<uint16_t> ChosenStatusWord{kStatusWordOnline};
};

extern ProtocolState g_protocol;
