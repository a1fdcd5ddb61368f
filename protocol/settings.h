// The in-memory settings, and the layout of the enciphered login as it is stored.
#pragma once
#include <cstdint>

#include "protocol/protocol_state.h"

// Room of a host name or dotted address: at most 255 characters.
constexpr unsigned kHostTextSize = 256;

struct Settings {
  char OwnUinText[16];             // decimal, at most 15 characters
  char PasswordText[17];           // at most 16 characters
  char LoginHost[kHostTextSize];   // host name or dotted address
  uint32_t LoginPort;              // low 16 bits used
  uint32_t Socks4Enabled;          // 1 selects the proxy; anything else connects directly
  char Socks4Host[kHostTextSize];  // the proxy's host name or dotted address, resolved when connecting
  uint32_t Socks4Port;             // low 16 bits used
  // Seconds of send silence before a keep-alive; 0 (or anything above 60) means 60. Only a
  // test shortens it, with the "keepalive" value; Options never writes it.
  uint32_t KeepAliveSeconds;
  // The login proves the password with an MD5 digest of it and the server's key, instead of
  // sending it roasted.
  bool Md5Login;
  // The preferences of the Options dialog's check boxes.
  bool KeepHistory;       // conversations are kept on disk
  bool SendWithEnter;     // Enter sends a message; Ctrl+Enter starts a new line
  bool PlaySounds;        // sounds for arrivals and messages
  bool ShowGroups;        // the contact list shows its groups
  bool HideOffline;       // offline contacts are left out of the list
  bool SignOnAtStart;     // Online at start-up, in the status last chosen
  bool StartWithWindows;  // started when the user logs on to Windows
};

// What each preference is when the store says nothing of it.
constexpr bool kDefaultMd5Login = false;
constexpr bool kDefaultKeepHistory = true;
constexpr bool kDefaultSendWithEnter = true;
constexpr bool kDefaultPlaySounds = true;
constexpr bool kDefaultShowGroups = true;
constexpr bool kDefaultHideOffline = false;
constexpr bool kDefaultSignOnAtStart = false;
constexpr bool kDefaultStartWithWindows = false;
// Sets every preference above to its default.
void SetDefaultPreferences(Settings& settings);

// Whether a stored last chosen status is one of the status words (protocol/protocol_state.h);
// anything else stored reads as online.
bool IsStatusWord(uint32_t value);

constexpr uint32_t kLongestKeepAliveSeconds = 60;

// The process's settings, owned by the user-interface thread; the session thread reads them
// while it logs in.
extern Settings g_settings;

constexpr char kDefaultLoginHost[] = "login.icq.com";
constexpr uint32_t kDefaultLoginPort = 5190;
