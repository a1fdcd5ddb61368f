// Reading and writing the settings in the registry, in the formats other versions of the
// program have stored: a 24-byte enciphered login, the login server, the proxy values; and the
// preferences added since, read only when present.
#include "ui/settings_store.h"

#include <cstring>

#include "util/cipher.h"
#include "util/text.h"

namespace {

// Reads a value into `buffer` without ever writing past `capacity`. Returns the size read, or
// -1 when the value is missing or larger than the buffer.
long ReadValue(HKEY key, const char* name, void* buffer, DWORD capacity) {
  if (!key) return -1;
  DWORD size = capacity;
  if (RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return -1;
  return size <= capacity ? long(size) : -1;
}

void ReadNumber(HKEY key, const char* name, uint32_t& out) {
  uint8_t raw[4];
  if (ReadValue(key, name, raw, sizeof raw) == 4)
    out = uint32_t(raw[0]) | uint32_t(raw[1]) << 8 | uint32_t(raw[2]) << 16 | uint32_t(raw[3]) << 24;
}

// The preferences: DWORDs, 1 on and 0 off; anything else leaves the default.
const struct {
  const char* name;
  bool Settings::*on;
} kSwitches[] = {
    {"history", &Settings::KeepHistory},
    {"sendwithenter", &Settings::SendWithEnter},
    {"sounds", &Settings::PlaySounds},
};

void ReadSwitches(HKEY key, Settings& settings) {
  for (const auto& s : kSwitches) {
    const char* name = s.name;  // one of the table's literals
    uint32_t value = 2;
    ReadNumber(key, name, value);
    if (value <= 1) settings.*s.on = value == 1;
  }
}

// The characters before a terminator, at most `most` (a stored text may lack its terminator).
unsigned BoundedLength(const char* text, unsigned most) {
  unsigned n = 0;
  while (n < most && text[n]) ++n;
  return n;
}

void WriteNumber(HKEY key, const char* name, uint32_t value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteLogin(HKEY key, const Settings& settings) {
  uint8_t stored[kLoginSize];
  EncodeStoredLogin(settings.OwnUinText, settings.PasswordText, stored);
  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);
}

void WriteHost(HKEY key, const Settings& settings) {
  RegSetValueExA(key, "hostname", 0, REG_SZ, reinterpret_cast<const BYTE*>(settings.LoginHost),
                 TextLength(settings.LoginHost) + 1);
}

}  // namespace

HKEY OpenSettingsKey(REGSAM access, DWORD* disposition) {
  HKEY key = nullptr;
  DWORD ignored = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKeyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                      nullptr, &key, disposition ? disposition : &ignored) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

bool LoadSettings(HKEY key, DWORD disposition, Settings& settings) {
  SetDefaultPreferences(settings);
  uint8_t stored[kLoginSize] = {};
  long loginSize =
      disposition == REG_OPENED_EXISTING_KEY ? ReadValue(key, "login", stored, sizeof stored) : -1;
  if (loginSize >= 0) {
    // A shorter value deciphers as if filled up with zero bytes (they are zero already).
    DecodeStoredLogin(stored, sizeof stored, settings.OwnUinText, settings.PasswordText);
    char host[sizeof settings.LoginHost] = {};
    if (ReadValue(key, "hostname", host, sizeof host) >= 0)
      CopyBytes(settings.LoginHost, host, BoundedLength(host, sizeof host - 1));
    ReadNumber(key, "port", settings.LoginPort);
    char ignored[16];
    ReadValue(key, "autoconnect", ignored, sizeof ignored);
    ReadValue(key, "startwithwindows", ignored, sizeof ignored);
    WipeBytes(stored, sizeof stored);
    ReadNumber(key, "socks4", settings.Socks4Enabled);
    ReadNumber(key, "socks4ip", settings.Socks4Address);
    ReadNumber(key, "socks4port", settings.Socks4Port);
    ReadNumber(key, "keepalive", settings.KeepAliveSeconds);
    ReadSwitches(key, settings);
    return true;
  }

  // First run, or a store without a usable login: defaults, written back. The proxy values are
  // neither read nor written here, so the proxy stays off for this run.
  settings.OwnUinText[0] = 0;
  settings.PasswordText[0] = 0;
  settings.LoginPort = kDefaultLoginPort;
  CopyText(settings.LoginHost, kDefaultLoginHost);
  if (key) {
    WriteLogin(key, settings);
    WriteHost(key, settings);
    WriteNumber(key, "port", settings.LoginPort);
  }
  return false;
}

bool ReadWindowPosition(HKEY key, int32_t position[4]) {
  uint8_t raw[16];
  if (ReadValue(key, "position", raw, sizeof raw) != 16) return false;
  std::memcpy(position, raw, sizeof raw);
  return true;
}

void WriteWindowPosition(HKEY key, const int32_t position[4]) {
  // Four 32-bit little-endian integers, as the x86 stores them.
  RegSetValueExA(key, "position", 0, REG_BINARY, reinterpret_cast<const BYTE*>(position), 16);
}

void SaveOptions(HKEY key, const Settings& settings) {
  if (!key) return;
  WriteLogin(key, settings);
  WriteHost(key, settings);
  WriteNumber(key, "port", settings.LoginPort);
  WriteNumber(key, "socks4", settings.Socks4Enabled);
  WriteNumber(key, "socks4port", settings.Socks4Port);
  WriteNumber(key, "socks4ip", settings.Socks4Address);
}
