// SOCKS4 request and reply bytes.
#include "protocol/socks4.h"

#include "protocol/frame.h"

void BuildSocks4Request(uint8_t request[kSocks4RequestSize], uint32_t address, uint16_t port) {
  request[0] = 0x04;  // version 4
  request[1] = 0x01;  // CONNECT
  PutBe16(request + 2, port);
  PutBe32(request + 4, address);
  request[8] = 0x00;  // empty user id
}

bool Socks4Granted(const uint8_t reply[kSocks4ReplySize]) { return reply[1] == 0x5A; }
