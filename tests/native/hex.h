// Test helper: bytes written as hexadecimal pairs, spaces ignored, so expected frames read
// like a packet dump.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

inline std::vector<uint8_t> Hex(const char* text) {
  std::vector<uint8_t> bytes;
  std::string pair;
  for (const char* p = text; *p; ++p) {
    if (*p == ' ') continue;
    pair += *p;
    if (pair.size() == 2) {
      bytes.push_back(uint8_t(std::strtoul(pair.c_str(), nullptr, 16)));
      pair.clear();
    }
  }
  return bytes;
}

// The same form back, for failure messages that show where two frames part.
inline std::string HexOf(const uint8_t* bytes, size_t size) {
  static const char digits[] = "0123456789ABCDEF";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    if (i) text += ' ';
    text += digits[bytes[i] >> 4];
    text += digits[bytes[i] & 15];
  }
  return text;
}
inline std::string HexOf(const std::vector<uint8_t>& bytes) { return HexOf(bytes.data(), bytes.size()); }
