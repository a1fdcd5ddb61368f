// SOCKS4 request and reply bytes.
#include "protocol/socks4.h"

#include "protocol/frame.h"
#include "util/text.h"

// Fills and checks the proxy handshake bytes and converts IPv4 addresses to and from text, with
// the first dotted field in the top byte throughout.
void BuildSocks4Request(uint8_t request[kSocks4RequestSize], uint32_t address, uint16_t port) {
  request[0] = 0x04;  // version 4
  request[1] = 0x01;  // CONNECT
  PutBe16(request + 2, port);
  PutBe32(request + 4, address);
  request[8] = 0x00;  // empty user id
}

bool Socks4Granted(const uint8_t reply[kSocks4ReplySize]) { return reply[1] == 0x5A; }

bool ParseDottedAddress(const char* text, uint32_t& address) {
  uint32_t value = 0;
  for (unsigned field = 0; field < 4; ++field) {
    if (field > 0 && *text++ != '.') return false;
    unsigned number = 0, digits = 0;
    // Stopping after four digits keeps number within 9999, so it cannot overflow; "0001" then
    // fails on its digit count, while "001" passes as 1.
    for (; *text >= '0' && *text <= '9' && digits < 4; ++text, ++digits)
      number = number * 10 + unsigned(*text - '0');
    if (digits == 0 || digits > 3 || number > 255) return false;
    value = value << 8 | number;
  }
  if (*text != 0) return false;
  // Written only once the whole text has matched, so a failed parse leaves the caller's value
  // alone.
  address = value;
  return true;
}

void FormatDottedAddress(uint32_t address, char text[kDottedAddressSize]) {
  unsigned at = 0;
  for (int shift = 24; shift >= 0; shift -= 8) {
    char number[kDecimalTextSize];
    FormatDecimal((address >> shift) & 0xFF, number);
    for (const char* p = number; *p; ++p) text[at++] = *p;
    if (shift > 0) text[at++] = '.';
  }
  text[at] = 0;
}
