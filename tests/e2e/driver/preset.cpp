// Writes the settings a test starts Tovi with, using the program's own stored-login cipher.
#include "tests/e2e/driver/preset.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "util/cipher.h"

namespace {

// Writes, clears and reads back the registry values under one key of the current user.
// PresetSettings removes the whole key through ResetSettings and then lets WriteSettings build it
// anew with a login in every case; UpdateSettings goes straight to WriteSettings, so values it is
// not given stay. WriteSettings turns each name=value argument into the registry type stored for
// it. ReadSettings hands back the raw bytes without interpreting them. The functions share nothing
// but the key itself.
constexpr char kKey[] = "Software\\Tovi";

void PutNumber(HKEY key, const char* name, uint32_t value) {
  RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// "a.b.c.d" as the 32-bit number whose most significant byte is a.
bool ParseDotted(const std::string& text, uint32_t& value) {
  unsigned a, b, c, d;
  char tail;
  if (std::sscanf(text.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4 || a > 255 || b > 255 ||
      c > 255 || d > 255)
    return false;
  value = a << 24 | b << 16 | c << 8 | d;
  return true;
}

// Deletes a key with all its sub-keys (the program keeps none, but a test may have left some).
LSTATUS DeleteKeyTree(HKEY parent, const char* name) {
  HKEY key = nullptr;
  LSTATUS status = RegOpenKeyExA(parent, name, 0, KEY_READ | KEY_WRITE, &key);
  if (status != ERROR_SUCCESS) return status;
  char child[256];
  DWORD size = sizeof child;
  // Index 0 every time: deleting a sub-key moves the next one down, and a rising index would step
  // over it.
  while (RegEnumKeyExA(key, 0, child, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) {
    // Without leaving here, a sub-key that cannot be deleted would be found at index 0 again and
    // again.
    if (DeleteKeyTree(key, child) != ERROR_SUCCESS) break;
    // The enumeration replaced size with the length of the name, so the full room is restored for
    // the next one.
    size = sizeof child;
  }
  RegCloseKey(key);
  // RegDeleteKeyA refuses a key that still has sub-keys, so one left behind above shows up as a
  // failure in this status.
  return RegDeleteKeyA(parent, name);
}

}  // namespace

bool ResetSettings() {
  const LSTATUS status = DeleteKeyTree(HKEY_CURRENT_USER, kKey);
  return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

namespace {

// Writes the values into the key (made when missing); the login when `login` is set or a
// uin or password is among them.
bool WriteSettings(const std::vector<std::string>& arguments, bool login, std::string& error) {
  std::string uin, password;
  for (const std::string& a : arguments) {
    // Both assignments hang on the if through the comma. An argument given twice counts with its
    // last value, and a bare "uin=" still turns the login on.
    if (a.rfind("uin=", 0) == 0) uin = a.substr(4), login = true;
    if (a.rfind("password=", 0) == 0) password = a.substr(9), login = true;
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr, &key, nullptr) !=
      ERROR_SUCCESS) {
    error = "cannot create the settings key";
    return false;
  }
  if (login) {
    uint8_t stored[kLoginSize];
    // Uin and password go into one block, so the one not given is stored as empty text.
    EncodeStoredLogin(uin.c_str(), password.c_str(), stored);
    RegSetValueExA(key, "login", 0, REG_BINARY, stored, sizeof stored);
    // A password past 8 characters keeps the rest as the program does, unless the test asks
    // for the store of an older Tovi, which has the login alone.
    bool older = false;
    for (const std::string& a : arguments) older = older || a == "older=1";
    if (!older && NeedsLoginRest(password.c_str())) {
      uint8_t rest[kLoginRestSize];
      // Takes the block filled by EncodeStoredLogin, so it has to come after that call.
      EncodeLoginRest(password.c_str(), stored, rest);
      RegSetValueExA(key, "loginrest", 0, REG_BINARY, rest, sizeof rest);
    }
  }
  // Arguments are written one at a time: those before a bad one stay stored. A bad one breaks out
  // of the loop instead of returning, so the key is still closed.
  bool ok = true;
  for (const std::string& a : arguments) {
    // Only the first '=' splits, so a value may hold more of them. Without one, the whole argument
    // is the name and the value is empty.
    const size_t equals = a.find('=');
    const std::string name = a.substr(0, equals),
                      value = equals == std::string::npos ? "" : a.substr(equals + 1);
    if (name == "uin" || name == "password" || name == "older") continue;
    if (name == "host" || name == "socks4host" || name == "autoconnect" || name == "startwithwindows") {
      // The size counts the terminating zero, which belongs to REG_SZ data.
      RegSetValueExA(key, name == "host" ? "hostname" : name.c_str(), 0, REG_SZ,
                     reinterpret_cast<const BYTE*>(value.c_str()), value.size() + 1);
    } else if (name == "port" || name == "socks4" || name == "socks4port" || name == "keepalive" ||
               name == "md5login" || name == "status" || name == "showgroups" || name == "hideoffline" ||
               name == "history" || name == "sendwithenter" || name == "sounds") {
      // Text that does not start with a number is stored as 0.
      PutNumber(key, name.c_str(), uint32_t(std::strtoul(value.c_str(), nullptr, 10)));
    } else if (name == "socks4ip") {
      uint32_t address = 0;
      if (!ParseDotted(value, address)) {
        error = "bad address " + value;
        ok = false;
        break;
      }
      PutNumber(key, "socks4ip", address);
    } else if (name == "position") {
      int32_t place[4];
      if (std::sscanf(value.c_str(), "%d,%d,%d,%d", &place[0], &place[1], &place[2], &place[3]) != 4) {
        error = "bad position " + value;
        ok = false;
        break;
      }
      RegSetValueExA(key, "position", 0, REG_BINARY, reinterpret_cast<const BYTE*>(place), sizeof place);
    } else {
      error = "unknown setting " + name;
      ok = false;
      break;
    }
  }
  RegCloseKey(key);
  return ok;
}

}  // namespace

bool PresetSettings(const std::vector<std::string>& arguments, std::string& error) {
  if (!ResetSettings()) {
    error = "cannot remove the old settings";
    return false;
  }
  return WriteSettings(arguments, true, error);
}

bool UpdateSettings(const std::vector<std::string>& arguments, std::string& error) {
  return WriteSettings(arguments, false, error);
}

std::vector<StoredValue> ReadSettings() {
  std::vector<StoredValue> values;
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return values;
  for (DWORD i = 0;; ++i) {
    char name[256];
    DWORD nameSize = sizeof name, type = 0, size = 0;
    // Asks only for the type and data size, to make the buffer fit; the second call fetches the
    // bytes.
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
    std::string data(size, '\0');
    nameSize = sizeof name;
    if (RegEnumValueA(key, i, name, &nameSize, nullptr, &type, reinterpret_cast<BYTE*>(&data[0]), &size) !=
        ERROR_SUCCESS)
      break;
    // Cut to the bytes really delivered; a string value keeps its stored terminator.
    data.resize(size);
    values.push_back({std::string(name, nameSize), type, data});
  }
  RegCloseKey(key);
  return values;
}
