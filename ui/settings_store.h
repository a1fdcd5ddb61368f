// The settings store: the values under HKEY_CURRENT_USER\Software\Tovi and their formats.
#pragma once
#include <windows.h>
#include <cstdint>

#include "protocol/settings.h"

constexpr char kSettingsKeyPath[] = "Software\\Tovi";

// Opens or creates the settings key under HKEY_CURRENT_USER (0 when it cannot be had).
HKEY OpenSettingsKey(REGSAM access, DWORD* disposition);

// Fills `settings` from an open key. Takes the existing-settings path when the key already
// existed and holds a readable login; otherwise writes the first-run defaults (login, hostname,
// port) and leaves the proxy off. The preferences a store does not give keep their defaults.
// `key` may be 0: the defaults then stay in memory only. Returns true for the existing-settings
// path.
bool LoadSettings(HKEY key, DWORD disposition, Settings& settings);

// The saved main-window geometry: left, top, width, height. false when absent or not 16 bytes.
bool ReadWindowPosition(HKEY key, int32_t position[4]);

void WriteWindowPosition(HKEY key, const int32_t position[4]);

// Writes what the Options dialog saves, in this order: login, hostname, port, socks4,
// socks4port, socks4ip (the values an older Tovi reads too), then the rest of a password
// longer than 8 characters (removed for a shorter one), the proxy's host, md5login and the
// preferences.
void SaveOptions(HKEY key, const Settings& settings);

// The status the user chose last, as its status word: stored in "status" as a DWORD. Reading
// gives online when nothing, or no status word, is stored.
uint16_t ReadChosenStatus();
void WriteChosenStatus(uint16_t statusWord);
