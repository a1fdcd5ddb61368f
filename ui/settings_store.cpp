// Reading and writing the settings in the registry, in the formats other versions of the
// program have stored: a 24-byte enciphered login, the login server, the proxy values; and the
// values added since, read only when present, so an older store still reads as it did.
#include "ui/settings_store.h"

#include <cstring>

#include "platform/scoped.h"
#include "protocol/socks4.h"
#include "util/byte_order.h"
#include "util/cipher.h"
#include "util/text.h"

// The password's room in memory is the room the stored login and its rest decipher into.
static_assert(sizeof(Settings::PasswordText) == kPasswordTextSize);

namespace {

// Room of the text values that say on ("1") or off ("0"), as they have always been read.
constexpr DWORD kSwitchTextSize = 16;

// The preferences and their values: DWORDs, 1 on and 0 off, but for the two that older
// versions already read as text.
const struct {
  const char* name;
  bool Settings::*on;
  bool asText;
} kSwitches[] = {
    {"md5login", &Settings::Md5Login, false},
    {"history", &Settings::KeepHistory, false},
    {"sendwithenter", &Settings::SendWithEnter, false},
    {"sounds", &Settings::PlaySounds, false},
    {"showgroups", &Settings::ShowGroups, false},
    {"hideoffline", &Settings::HideOffline, false},
    {"autoconnect", &Settings::SignOnAtStart, true},
    {"startwithwindows", &Settings::StartWithWindows, true},
};

// Reads a value into `buffer` without ever writing past `capacity`. Returns the size read, or
// -1 when the value is missing or larger than the buffer.
long ReadValue(HKEY key, const char* name, void* buffer, DWORD capacity) {
  if (!key) return -1;
  DWORD size = capacity;
  if (RegQueryValueExA(key, name, nullptr, nullptr, static_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return -1;
  return size <= capacity ? long(size) : -1;
}

bool ReadNumber(HKEY key, const char* name, uint32_t& out) {
  uint8_t raw[4];
  if (ReadValue(key, name, raw, sizeof raw) != 4) return false;
  out = GetLe32(raw);
  return true;
}

// A text into `text` (`capacity` bytes): up to its terminator or its (capacity - 1)th
// character, whichever comes first, since a stored text may lack its terminator. `text` is
// left as it was when the value cannot be read into that room.
bool ReadText(HKEY key, const char* name, char* text, DWORD capacity) {
  char read[kHostTextSize] = {};
  if (capacity > sizeof read || ReadValue(key, name, read, capacity) < 0) return false;
  CopyBytes(text, read, TextLengthWithin(read, capacity - 1));
  return true;
}

// A switch that says 1 (or "1") for on and 0 (or "0") for off; anything else leaves `on` as it
// was.
void ReadSwitch(HKEY key, const char* name, bool asText, bool& on) {
  uint32_t value = 0;
  char text[kSwitchTextSize];
  if (asText && ReadText(key, name, text, sizeof text) &&
      (!TextsDiffer(text, "1") || !TextsDiffer(text, "0")))
    on = text[0] == '1';
  if (!asText && ReadNumber(key, name, value) && value <= 1) on = value == 1;
}

void WriteNumber(HKEY key, const char* name, uint32_t value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

void WriteText(HKEY key, const char* name, const char* text) {
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), TextLength(text) + 1);
}

void WriteLogin(HKEY key, const Settings& settings) {
  uint8_t stored[kLoginSize];
  EncodeStoredLogin(settings.OwnUinText, settings.PasswordText, stored);
  RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);
  if (!NeedsLoginRest(settings.PasswordText)) {
    RegDeleteValueA(key, "loginrest");
    return;
  }
  uint8_t rest[kLoginRestSize];
  EncodeLoginRest(settings.PasswordText, stored, rest);
  RegSetValueExA(key, "loginrest", 0, REG_BINARY, rest, sizeof rest);
}

// The proxy is kept as the text entered ("socks4host") and, for an older Tovi, as the number
// of a dotted address ("socks4ip", 0 for a name). A "socks4ip" that is not 0 and not the
// address the text gives was written since by a program that knows only the number: it wins.
void ReadProxyHost(HKEY key, Settings& settings) {
  ReadText(key, "socks4host", settings.Socks4Host, sizeof settings.Socks4Host);
  uint32_t stored = 0, named = 0;
  if (!ReadNumber(key, "socks4ip", stored) || stored == 0) return;
  if (ParseDottedAddress(settings.Socks4Host, named) && named == stored) return;
  char dotted[kDottedAddressSize];
  FormatDottedAddress(stored, dotted);
  CopyText(settings.Socks4Host, dotted);
}

void WriteProxyHost(HKEY key, const Settings& settings) {
  uint32_t address = 0;
  if (!ParseDottedAddress(settings.Socks4Host, address)) address = 0;
  WriteNumber(key, "socks4ip", address);
  WriteText(key, "socks4host", settings.Socks4Host);
}

void WriteSwitch(HKEY key, const char* name, bool asText, bool on) {
  if (asText)
    WriteText(key, name, on ? "1" : "0");
  else
    WriteNumber(key, name, on ? 1 : 0);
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
    uint8_t rest[kLoginRestSize];
    const long restSize = ReadValue(key, "loginrest", rest, sizeof rest);
    if (restSize >= 0) DecodeLoginRest(rest, size_t(restSize), stored, settings.PasswordText);
    WipeBytes(rest, sizeof rest);
    ReadText(key, "hostname", settings.LoginHost, sizeof settings.LoginHost);
    ReadNumber(key, "port", settings.LoginPort);
    WipeBytes(stored, sizeof stored);
    ReadNumber(key, "socks4", settings.Socks4Enabled);
    ReadProxyHost(key, settings);
    ReadNumber(key, "socks4port", settings.Socks4Port);
    ReadNumber(key, "keepalive", settings.KeepAliveSeconds);
    for (const auto& s : kSwitches) ReadSwitch(key, s.name, s.asText, settings.*s.on);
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
    WriteText(key, "hostname", settings.LoginHost);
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
  WriteText(key, "hostname", settings.LoginHost);
  WriteNumber(key, "port", settings.LoginPort);
  WriteNumber(key, "socks4", settings.Socks4Enabled);
  WriteNumber(key, "socks4port", settings.Socks4Port);
  WriteProxyHost(key, settings);
  for (const auto& s : kSwitches) WriteSwitch(key, s.name, s.asText, settings.*s.on);
}

uint16_t ReadChosenStatus() {
  ScopedKey key(OpenSettingsKey(KEY_READ, nullptr));
  uint32_t word = kStatusWordOnline;
  if (!ReadNumber(key.Get(), "status", word) || !IsStatusWord(word)) return kStatusWordOnline;
  return uint16_t(word);
}

void WriteChosenStatus(uint16_t statusWord) {
  ScopedKey key(OpenSettingsKey(KEY_READ | KEY_WRITE, nullptr));
  if (key) WriteNumber(key.Get(), "status", statusWord);
}
