// Presetting and clearing Tovi's settings under HKEY_CURRENT_USER\Software\Tovi, in the formats
// the program reads at start-up, so a test starts it already pointed at its own server.
#pragma once
#include <string>
#include <vector>

// Removes the key and everything in it.
bool ResetSettings();
// Replaces the key with the given values. Each argument is name=value: uin, password (the
// login, enciphered as the program stores it, with the rest of a password longer than 8
// characters; always written, empty when not given), older=1 (the login alone, as an older
// Tovi stored it), host, port, socks4, socks4ip (dotted), socks4host, socks4port, md5login,
// status, autoconnect and startwithwindows (as their text), keepalive, position
// (x,y,width,height). Others are refused.
bool PresetSettings(const std::vector<std::string>& arguments, std::string& error);
// Writes only the given values, in the same forms, and keeps every other value as it is; the
// login only when a uin or password is given.
bool UpdateSettings(const std::vector<std::string>& arguments, std::string& error);

// One value of the key as stored: its name, registry type and bytes.
struct StoredValue {
  std::string name;
  unsigned long type;
  std::string data;
};
// Every value of the key; empty when there is no key.
std::vector<StoredValue> ReadSettings();
