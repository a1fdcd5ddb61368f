// The in-memory settings, and the layout of the enciphered login as it is stored.
#pragma once
#include <cstdint>

// What each preference is when the store says nothing of it.
constexpr bool kDefaultKeepHistory = true;
constexpr bool kDefaultSendWithEnter = true;
constexpr bool kDefaultPlaySounds = true;

struct Settings {
  char OwnUinText[16];     // decimal, at most 15 characters
  char PasswordText[16];   // at most 8 after a start; Options may put up to 15
  char LoginHost[32];      // at most 31 characters
  uint32_t LoginPort;      // low 16 bits used
  uint32_t Socks4Enabled;  // 1 selects the proxy; anything else connects directly
  uint32_t Socks4Address;  // most significant byte = first dotted field
  uint32_t Socks4Port;     // low 16 bits used
  // Seconds of send silence before a keep-alive; 0 (or anything above 60) means 60. Only a
  // test shortens it, with the "keepalive" value; Options never writes it.
  uint32_t KeepAliveSeconds;
  // The preferences of the Options dialog's check boxes.
  bool KeepHistory;    // conversations are kept on disk
  bool SendWithEnter;  // Enter sends a message; Ctrl+Enter starts a new line
  bool PlaySounds;     // sounds for arrivals and messages
};

// Sets every preference to its default.
void SetDefaultPreferences(Settings& settings);

constexpr uint32_t kLongestKeepAliveSeconds = 60;

// The process's settings, owned by the user-interface thread; the session thread reads them
// while it logs in.
extern Settings g_settings;

constexpr char kDefaultLoginHost[] = "login.icq.com";
constexpr uint32_t kDefaultLoginPort = 5190;
